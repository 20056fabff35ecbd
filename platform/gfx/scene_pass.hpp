#pragma once
// Draws the 3D scene into the bound framebuffer: the opaque objects (instanced batches, front
// to back, depth written), then the background gradient at the far plane into the pixels they
// left (on a software rasteriser a covered pixel is not worth filling twice), then the blended
// ones (back to front, depth tested but not written). Without a camera only the background is
// drawn.
// No depth offset is used: on llvmpipe its values are compiled into the triangle setup code,
// so every offset is one more variant to build at start; faces that would meet are kept
// apart in the scene instead (brick layers, the plate above its border).

#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/gfx/batch_plan.hpp"
#include "platform/gfx/gl_name.hpp"
#include "platform/gfx/gl_program.hpp"
#include "platform/gfx/gpu_resources.hpp"
#include "platform/gfx/scene_collect.hpp"

namespace mb {

struct ScenePassResult {
    int draw_calls = 0;
    int objects = 0;
};

class ScenePass {
  public:
    // Throws std::runtime_error when a shader fails; the cache may be null. A flat floor
    // draws every mesh unshaded.
    ScenePass(const ProgramCache* cache, bool flat_floor);
    ScenePassResult draw(const Scene& scene, glm::ivec2 size, GpuResources& gpu);

    int cached_programs() const;
    // Hidden pictures still being uploaded a slice a frame (see GpuResources::upload_ahead).
    bool uploads_pending() const { return uploads_pending_; }

  private:
    struct Frame {
        glm::mat4 view_projection{1.0f};
        glm::vec3 camera_position{0.0f};
    };
    // A mesh program and the locations of the uniforms set per batch.
    struct MeshProgram {
        MeshProgram(const char* name, std::string_view defines, const ProgramCache* cache);
        GlProgram program;
        GLint opaque, shininess, specular, double_sided, edge_shade;
    };
    void draw_background(const Scene& scene);
    void upload_hidden_textures(GpuResources& gpu);
    void plan(std::vector<DrawItem>& items, bool blended, GpuResources& gpu);
    void upload_instances();
    void set_frame_uniforms(const GlProgram& program, bool lit) const;
    int draw_batches(const std::vector<Batch>& batches, bool blended, GpuResources& gpu);
    void point_instances(std::size_t first) const;

    // Made when first drawn: each program the driver holds costs its memory, and the first
    // screens draw only the lit one.
    const MeshProgram& mesh_program(bool unshaded, bool textured);

    const ProgramCache* cache_;
    GlProgram background_;
    // By unshaded * 2 + textured; null until first drawn.
    std::unique_ptr<MeshProgram> mesh_programs_[4];
    Frame frame_;
    GlName empty_vertex_array_{GlKind::vertex_array};
    GlName instance_buffer_{GlKind::buffer};
    Material fallback_material_;
    bool flat_floor_ = false;
    bool uploads_pending_ = false;

    // Per-frame storage, kept to reuse its memory.
    CollectedScene collected_;
    std::vector<PlannedItem> opaque_items_;
    std::vector<PlannedItem> blended_items_;
    std::vector<Batch> opaque_batches_;
    std::vector<Batch> blended_batches_;
    std::vector<float> instance_data_;
};

}  // namespace mb
