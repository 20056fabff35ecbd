#pragma once
// Draws a frame with OpenGL ES 3.0: the 3D scene (opaque objects first, then blended ones
// back to front; objects sharing a mesh and a material instanced), then the 2D draw list on
// top. Needs a current GLES 3.0 context for its whole life.

#include <filesystem>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/base/image.hpp"
#include "platform/gfx/antialiasing.hpp"
#include "platform/scene/scene_objects.hpp"
#include "platform/ui/draw_list.hpp"

namespace mb {

struct RenderStats {
    int draw_calls = 0;  // of the last frame, scene and 2D together
    int scene_draw_calls = 0;
    int objects = 0;  // mesh objects drawn
};

struct RendererOptions {
    Antialiasing antialiasing = Antialiasing::automatic;
    // Where linked programs are kept between runs (see program_cache.hpp); empty: none kept.
    std::filesystem::path program_cache;
    // Every mesh drawn unshaded and without antialiasing: the floor that benches compare the
    // real frame against, the same geometry at the least cost per pixel.
    bool flat_floor = false;
};

class Renderer {
  public:
    explicit Renderer(const RendererOptions& options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Renders into the default framebuffer of the given size (pixels).
    void render(const Scene& scene, const DrawList& ui, glm::ivec2 framebuffer_size);
    // The last rendered frame as RGBA, top row first. Call after render, before the swap.
    Image capture() const;
    const RenderStats& stats() const;
    // Work left for later frames (pictures uploaded a part a frame, ahead of use or while
    // they show): the next frame must draw.
    bool has_pending_work() const;
    // The method in use, automatic resolved.
    Antialiasing antialiasing() const;
    // How many of the renderer's programs came from the program cache.
    int cached_programs() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mb
