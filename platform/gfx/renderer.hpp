#pragma once
// Draws a frame with OpenGL ES 3.0: the 3D scene (opaque objects first, then blended ones
// back to front; objects sharing a mesh and a material instanced), then the 2D draw list on
// top. Needs a current GLES 3.0 context for its whole life.

#include <memory>

#include <glm/vec2.hpp>

#include "platform/base/image.hpp"
#include "platform/scene/scene_objects.hpp"
#include "platform/ui/draw_list.hpp"

namespace mb {

struct RenderStats {
    int draw_calls = 0;  // of the last frame, scene and 2D together
    int scene_draw_calls = 0;
    int objects = 0;  // mesh objects drawn
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Renders into the default framebuffer of the given size (pixels). Antialiased.
    void render(const Scene& scene, const DrawList& ui, glm::ivec2 framebuffer_size);
    // The last rendered frame as RGBA, top row first. Call after render, before the swap.
    Image capture() const;
    const RenderStats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mb
