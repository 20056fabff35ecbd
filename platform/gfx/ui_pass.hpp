#pragma once
// Draws the 2D draw list over the bound framebuffer in command order, depth off, with
// premultiplied alpha blending. Rectangles and images have programs of their own: in one
// program a software rasteriser runs both branches for every pixel. A rectangle big enough
// is drawn as its rim, with the distance, around an interior filled flat (rect_quads.hpp).
// Images drawn texel for pixel (text) are sampled without filtering. Flat fills leave out
// what a large opaque picture or fill drawn later covers.
// Consecutive quads share a draw call until the program, the texture of an image or the clip
// changes. Clips are scissor
// rectangles in whole pixels, each intersected with the one around it; an unmatched pop is
// ignored.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/gfx/gl_name.hpp"
#include "platform/gfx/gl_program.hpp"
#include "platform/gfx/gpu_resources.hpp"
#include "platform/gfx/rect_quads.hpp"
#include "platform/ui/draw_list.hpp"

namespace mb {

class UiPass {
  public:
    // Throws std::runtime_error when the shader fails; the cache may be null.
    explicit UiPass(const ProgramCache* cache);
    int cached_programs() const {
        return (shapes_.from_cache() ? 1 : 0) + (fills_.from_cache() ? 1 : 0) +
               (images_.from_cache() ? 1 : 0);
    }
    // Returns the number of draw calls.
    int draw(const DrawList& list, glm::ivec2 size, GpuResources& gpu);

    struct PixelRect {  // y down, exclusive max
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

  private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 local;
        glm::vec2 half_size;
        glm::vec4 params;
        glm::vec4 color;
        glm::vec4 border;
        glm::vec2 uv;
    };
    enum class Kind { shape, fill, image, glyph };  // a glyph: an image texel for pixel
    struct Draw {
        std::size_t first_quad = 0;
        std::size_t quads = 0;
        Kind kind = Kind::shape;
        GLuint texture = 0;  // images and glyphs only
        bool clipped = false;
        PixelRect clip;
    };
    struct Occluder {
        std::size_t command = 0;  // hides what commands before it drew
        PixelBox box;             // whole pixels, clipped
    };
    struct Builder;

    void find_occluders(const DrawList& list, glm::ivec2 size);
    // The parts of a flat fill box of the given command that no later occluder covers.
    const std::vector<PixelBox>& uncovered(const PixelBox& box, std::size_t command);
    bool opaque(const Texture& texture);  // every texel, remembered per revision

    void upload(std::size_t quads);
    void issue(const std::vector<Draw>& draws, glm::ivec2 size) const;

    const GlProgram& program_for(Kind kind) const;

    GlProgram shapes_;
    GlProgram fills_;
    GlProgram images_;
    GlName nearest_{GlKind::sampler};
    GlName vertex_array_{GlKind::vertex_array};
    GlName vertex_buffer_{GlKind::buffer};
    GlName index_buffer_{GlKind::buffer};
    std::size_t index_quads_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Draw> draws_;
    std::vector<PixelRect> clips_;
    std::vector<Occluder> occluders_;
    std::vector<PixelBox> pieces_;
    std::vector<PixelBox> split_;
    std::unordered_map<std::uint64_t, std::pair<unsigned, bool>> opaque_textures_;  // revision + 1
};

}  // namespace mb
