// The 3D pass: background, opaque batches, blended batches; see scene_pass.hpp.

#include "platform/gfx/scene_pass.hpp"

#include <cmath>
#include <iterator>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gfx/scene_shaders.hpp"

namespace mb {

namespace {

// Per-instance vertex attributes, right after the mesh's own (see gpu_resources.hpp).
constexpr GLuint kAttribModel = 3;         // mat4: four locations
constexpr GLuint kAttribColor = 7;         // vec4
constexpr GLuint kAttribNormalMatrix = 8;  // mat3: three locations
constexpr std::size_t kModelFloats = 16;
constexpr std::size_t kColorFloats = 4;
constexpr std::size_t kNormalFloats = 9;
// 16 + 4 + 9 = 29 floats, so 116 bytes from one instance to the next. plan() writes them in this
// order and point_instances() reads them by the same constants; change both together.
constexpr std::size_t kInstanceFloats = kModelFloats + kColorFloats + kNormalFloats;
constexpr auto kInstanceStride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
constexpr std::size_t kUploadAheadBytesPerFrame = std::size_t{2} << 20;

// Roughness 0 gives a small, strong highlight; roughness 1 next to none.
float shininess_for(float roughness) {
    // The exponent falls from 7 to 1 as roughness rises: 0 gives 128, 0.5 gives 16, 1 gives 2.
    return std::exp2(7.0f - 6.0f * roughness);
}
float specular_for(float roughness) {
    // The clamp matters because gloss is squared below: a roughness of 2 would otherwise give -1
    // and come out as bright as roughness 0. At 0.5 the result is 0.0875.
    const float gloss = 1.0f - glm::clamp(roughness, 0.0f, 1.0f);
    return 0.35f * gloss * gloss;
}

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer takes a byte offset in the form of
// a pointer; it is never dereferenced.
const void* offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

// Only the background program is set up here. The mesh programs are made by mesh_program() when a
// batch first needs them, which is why the cache pointer is kept and must stay valid as long as
// the pass.
ScenePass::ScenePass(const ProgramCache* cache, bool flat_floor)
    : cache_(cache),
      background_("scene background", scene_shaders::kBackgroundVertex,
                  scene_shaders::kBackgroundFragment, {}, cache),
      flat_floor_(flat_floor) {}

// Looks the locations up once, since draw_batches() sets these uniforms again for each batch. The
// initialisers read program, so it has to be declared ahead of them in the struct.
ScenePass::MeshProgram::MeshProgram(const char* name, std::string_view defines,
                                    const ProgramCache* cache)
    : program(name, scene_shaders::kMeshVertex, scene_shaders::kMeshFragment, defines, cache),
      opaque(program.uniform("u_opaque")),
      shininess(program.uniform("u_shininess")),
      specular(program.uniform("u_specular")),
      double_sided(program.uniform("u_double_sided")),
      edge_shade(program.uniform("u_edge_shade")) {}

// Returns the variant for the two flags, building it on first use. Slots 0 and 1 are lit, 2 and 3
// unshaded, the odd ones textured; draw() relies on that order when it tells lit programs by
// index.
const ScenePass::MeshProgram& ScenePass::mesh_program(bool unshaded, bool textured) {
    std::unique_ptr<MeshProgram>& mesh = mesh_programs_[(unshaded ? 2 : 0) + (textured ? 1 : 0)];
    if (mesh) return *mesh;
    static constexpr const char* kNames[2][2] = {{"lit mesh", "lit textured mesh"},
                                                 {"unshaded mesh", "unshaded textured mesh"}};
    std::string defines = unshaded ? "#define UNSHADED 1\n" : "";
    if (textured) defines += "#define TEXTURED 1";
    mesh = std::make_unique<MeshProgram>(kNames[unshaded][textured], defines, cache_);
    mesh->program.use();
    if (textured) glUniform1i(mesh->program.uniform("u_texture"), 0);
    // A program first needed in the middle of draw_batches() was not there when draw() handed out
    // the frame's uniforms, so it gets them now. This needs frame_ and collected_ to be filled
    // already.
    set_frame_uniforms(mesh->program, !unshaded);
    return *mesh;
}

// Counts only programs built so far, so the number can grow as new kinds of material come into
// view.
int ScenePass::cached_programs() const {
    int count = background_.from_cache() ? 1 : 0;
    for (const std::unique_ptr<MeshProgram>& mesh : mesh_programs_) {
        if (mesh && mesh->program.from_cache()) ++count;
    }
    return count;
}

// The order matters: collect, plan both lists, upload the instances once, then draw opaque
// batches, background and blended batches.
ScenePassResult ScenePass::draw(const Scene& scene, glm::ivec2 size, GpuResources& gpu) {
    ScenePassResult result;
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the scissor test and the depth mask, so both are reset first; otherwise part
    // or all of the old depth could survive.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    ++result.draw_calls;  // the background, drawn after the opaque objects

    Camera3D* camera = scene.camera.get();
    if (camera == nullptr || size.x <= 0 || size.y <= 0) {
        draw_background(scene);
        return result;
    }
    const glm::mat4 view = camera->view_matrix();
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    // Set before any mesh program is used, because set_frame_uniforms() reads it, also for
    // programs built later in the frame.
    frame_ = Frame{camera->projection_matrix(aspect) * view, camera->global_position()};

    collect_scene(scene, view, fallback_material_, collected_);
    upload_hidden_textures(gpu);
    instance_data_.clear();
    // Opaque first: the blended batches' first instances are counted from what this call has put
    // into instance_data_.
    plan(collected_.opaque, false, gpu);
    plan(collected_.blended, true, gpu);
    if (instance_data_.empty()) {
        draw_background(scene);
        return result;
    }
    upload_instances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t i = 0; i < std::size(mesh_programs_); ++i) {
        // Variants not needed so far stay unbuilt; mesh_program() gives them the frame's uniforms
        // when it makes them.
        if (!mesh_programs_[i]) continue;
        mesh_programs_[i]->program.use();
        set_frame_uniforms(mesh_programs_[i]->program, i < 2);
    }

    glDisable(GL_BLEND);
    result.draw_calls += draw_batches(opaque_batches_, false, gpu);
    // Coming after the opaque objects, the background shades only pixels they left uncovered;
    // coming before the blended ones, it is there for them to blend over. It changes depth, blend
    // and cull state, so the blend state is set up after it.
    draw_background(scene);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that an opaque target stays opaque: alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended objects are still hidden by opaque ones in front, but write no depth and so cannot
    // cut each other out.
    glDepthMask(GL_FALSE);
    result.draw_calls += draw_batches(blended_batches_, true, gpu);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Unbinding keeps later element buffer bindings from being recorded in the last mesh's vertex
    // array.
    glBindVertexArray(0);
    result.objects = static_cast<int>(collected_.opaque.size() + collected_.blended.size());
    return result;
}

// A slice a frame for each: a 4000 x 3000 picture with its mipmaps takes about 30 frames, a
// half-second of play, at a few milliseconds of the main thread each.
void ScenePass::upload_hidden_textures(GpuResources& gpu) {
    uploads_pending_ = false;
    for (const Texture* texture : collected_.hidden_textures) {
        // One unfinished texture is enough to set the flag, but the loop goes on so that each
        // texture gets its slice this frame.
        if (!gpu.upload_ahead(*texture, kUploadAheadBytesPerFrame)) uploads_pending_ = true;
    }
}

// Depth-tested at the far plane (cleared depth passes LEQUAL), not written.
void ScenePass::draw_background(const Scene& scene) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    background_.use();
    glUniform4fv(background_.uniform("u_top"), 1, glm::value_ptr(scene.background_top));
    glUniform4fv(background_.uniform("u_bottom"), 1, glm::value_ptr(scene.background_bottom));
    // GLES 3.0 needs no vertex buffers for this draw: the three vertices come without attributes
    // from an empty vertex array.
    glBindVertexArray(empty_vertex_array_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

// Orders the items into batches and appends their instance data in drawing order.
void ScenePass::plan(std::vector<DrawItem>& items, bool blended, GpuResources& gpu) {
    auto& planned = blended ? blended_items_ : opaque_items_;
    auto& batches = blended ? blended_batches_ : opaque_batches_;
    planned.clear();
    for (const DrawItem& item : items) {
        const Material& material = *item.material;
        // Items can share a batch only if these fields agree. Albedo is left out because it
        // travels with each instance, so objects that differ only in colour can still be drawn
        // together. The flat floor makes every key unshaded.
        BatchKey key{
            &gpu.mesh(*item.mesh), material.texture.get(), material.unshaded || flat_floor_,
            material.double_sided, material.roughness,     material.edge_shade};
        planned.push_back({key, item.depth, item.model, material.albedo});
    }
    batches = blended ? plan_blended_batches(planned) : plan_opaque_batches(planned);
    // The planner counts from 0 within its own list, while both lists share one buffer. After 3
    // opaque items the data holds 87 floats, 87 / 29 = 3, so a blended batch at 0 moves to 3.
    const std::size_t first_instance = instance_data_.size() / kInstanceFloats;
    for (Batch& batch : batches) batch.first += first_instance;
    // Runs after the planning, since a batch is a range in the order that planned has by then.
    for (const PlannedItem& item : planned) {
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a
        // scale of (2, 1, 1) turns into (0.5, 1, 1) for normals.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
        const float* model = glm::value_ptr(item.model);
        const float* color = glm::value_ptr(item.color);
        const float* normal_values = glm::value_ptr(normal);
        instance_data_.insert(instance_data_.end(), model, model + kModelFloats);
        instance_data_.insert(instance_data_.end(), color, color + kColorFloats);
        instance_data_.insert(instance_data_.end(), normal_values, normal_values + kNormalFloats);
    }
}

// Replaces the whole buffer once a frame, after both plan() calls and before the first batch is
// drawn.
void ScenePass::upload_instances() {
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_data_.size() * sizeof(float)),
                 instance_data_.data(), GL_STREAM_DRAW);
}

// On the program in use; the lit ones take the scene's lights too.
void ScenePass::set_frame_uniforms(const GlProgram& program, bool lit) const {
    glUniformMatrix4fv(program.uniform("u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(frame_.view_projection));
    if (!lit) return;
    const SceneLighting& lighting = collected_.lighting;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> colors;
    std::vector<float> ranges;
    for (const OmniLightState& omni : lighting.omni) {
        positions.push_back(omni.position);
        colors.push_back(omni.color);
        ranges.push_back(omni.range);
    }
    const auto count = static_cast<GLsizei>(lighting.omni.size());
    glUniform3fv(program.uniform("u_camera_position"), 1, glm::value_ptr(frame_.camera_position));
    glUniform3fv(program.uniform("u_ambient"), 1, glm::value_ptr(lighting.ambient));
    glUniform3fv(program.uniform("u_sun_direction"), 1,
                 glm::value_ptr(lighting.directional_direction));
    glUniform3fv(program.uniform("u_sun_color"), 1, glm::value_ptr(lighting.directional_color));
    glUniform1i(program.uniform("u_omni_count"), count);
    // With no omni lights the vectors are empty and positions[0] would be out of bounds; the count
    // of 0 has already been sent.
    if (count > 0) {
        glUniform3fv(program.uniform("u_omni_position"), count, glm::value_ptr(positions[0]));
        glUniform3fv(program.uniform("u_omni_color"), count, glm::value_ptr(colors[0]));
        glUniform1fv(program.uniform("u_omni_range"), count, ranges.data());
    }
}

int ScenePass::draw_batches(const std::vector<Batch>& batches, bool blended, GpuResources& gpu) {
    int calls = 0;
    for (const Batch& batch : batches) {
        // The key holds the address of the GpuMesh that plan() got from gpu, so that object must
        // stay in place until the batches are drawn.
        const auto& mesh = *static_cast<const GpuMesh*>(batch.key.geometry);
        const bool textured = batch.key.texture != nullptr;
        const MeshProgram& uniforms = mesh_program(batch.key.unshaded, textured);
        uniforms.program.use();
        glUniform1f(uniforms.opaque, blended ? 0.0f : 1.0f);
        glUniform1f(uniforms.shininess, shininess_for(batch.key.roughness));
        glUniform1f(uniforms.specular, specular_for(batch.key.roughness));
        glUniform1f(uniforms.double_sided, batch.key.double_sided ? 1.0f : 0.0f);
        glUniform1f(uniforms.edge_shade, batch.key.edge_shade);
        // Culling is set for each batch, as the one before it may have left it either way.
        if (batch.key.double_sided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        if (textured) glBindTexture(GL_TEXTURE_2D, gpu.texture(batch.key.texture, true));
        glBindVertexArray(mesh.vertex_array.get());
        // Must follow the vertex array binding, because the attribute pointers are stored in
        // whichever array is bound.
        point_instances(batch.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        ++calls;
    }
    return calls;
}

// Points the bound vertex array's instance attributes at the batch's first instance: GLES 3.0
// has no base instance, so each batch re-points them into the one shared buffer.
void ScenePass::point_instances(std::size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_.get());
    // For first = 3 the base is 3 * 116 = 348 bytes; that instance's colour then starts at 348 +
    // 64 = 412 and its normal matrix at 348 + 80 = 428.
    const std::size_t base = first * kInstanceFloats * sizeof(float);
    auto point = [base](GLuint location, GLint components, std::size_t float_offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, kInstanceStride,
                              offset(base + float_offset * sizeof(float)));
        // Divisor 1 moves the attribute on once per instance; with the default 0 it would advance
        // with each vertex.
        glVertexAttribDivisor(location, 1);
    };
    // A matrix attribute takes one location per column, so each column is pointed at separately: 4
    // floats apart for the model, 3 for the normal matrix.
    for (GLuint column = 0; column < 4; ++column) point(kAttribModel + column, 4, column * 4);
    point(kAttribColor, 4, kModelFloats);
    for (GLuint column = 0; column < 3; ++column) {
        point(kAttribNormalMatrix + column, 3, kModelFloats + kColorFloats + column * 3);
    }
}

}  // namespace mb
