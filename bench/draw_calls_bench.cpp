// Draw calls and frame time of 1,500 boxes at 1080x1920 on the offscreen GLES context, with
// the camera and lights of the game's world: once with one mesh and one material for all, once
// with a material each (own base colour), once with an equal but separate mesh each. Prints
// the mean wall time and the mean CPU time (all threads) per frame.
//
//   bench_draw_calls [frames]     (default 10 measured frames after 2 warm-up frames)

#include "platform/gfx/gl.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/frame_timing.hpp"
#include "platform/gfx/gl_window.hpp"
#include "platform/gfx/renderer.hpp"

namespace {

constexpr glm::ivec2 kFramebuffer{1080, 1920};
constexpr int kBoxes = 1500;
constexpr int kColumns = 30;

enum class Sharing { one_material, material_each, mesh_each };

struct Figures {
    int draw_calls = 0;
    int scene_draw_calls = 0;
    int objects = 0;
    double mean_ms = 0.0;
    double cpu_ms = 0.0;  // all threads, llvmpipe's included: steadier than wall time
};

void build_world(mb::Scene& scene, Sharing sharing) {
    auto camera = scene.root->make_child<mb::Camera3D>();
    camera->position = {0.0f, 3.2f, 7.5f};
    camera->rotation_degrees = {-22.0f, 0.0f, 0.0f};
    camera->fov_degrees = 48.0f;
    scene.camera = camera;
    auto sun = scene.root->make_child<mb::DirectionalLight3D>();
    sun->rotation_degrees = {-42.0f, -28.0f, 0.0f};
    sun->energy = 1.8f;
    auto fill = scene.root->make_child<mb::OmniLight3D>();
    fill->position = {1.5f, 4.0f, 4.0f};
    fill->energy = 1.2f;
    fill->range = 12.0f;

    // A 30 x 50 grid of bricks, 0.48 apart, as on the build plate.
    const glm::vec3 size(0.4f, 0.5f, 0.4f);
    auto mesh = mb::Mesh::box(size);
    auto material = std::make_shared<mb::Material>();
    material->albedo = {0.85f, 0.2f, 0.2f, 1.0f};
    material->roughness = 0.26f;
    for (int i = 0; i < kBoxes; ++i) {
        auto box = scene.root->make_child<mb::MeshInstance3D>();
        const int column = i % kColumns;
        const int row = i / kColumns;
        box->position = {(static_cast<float>(column) - (kColumns - 1) * 0.5f) * 0.48f, 0.25f,
                         -static_cast<float>(row) * 0.48f + 3.0f};
        box->mesh = sharing == Sharing::mesh_each ? mb::Mesh::box(size) : mesh;
        box->material = material;
        if (sharing == Sharing::material_each) {
            box->material = material->duplicate();
            box->material->albedo = {static_cast<float>(i % 17) / 17.0f, 0.4f,
                                     static_cast<float>(i % 5) / 5.0f, 1.0f};
        }
    }
}

Figures measure(mb::GlWindow& gl, mb::Renderer& renderer, Sharing sharing, int frames) {
    mb::Scene scene;
    build_world(scene, sharing);
    const mb::DrawList no_ui;
    const mb::bench::FrameCost cost = mb::bench::time_frames(frames, [&] {
        renderer.render(scene, no_ui, kFramebuffer);
        gl.swap();
    });
    const mb::RenderStats& stats = renderer.stats();
    return {stats.draw_calls, stats.scene_draw_calls, stats.objects, cost.wall_ms, cost.cpu_ms};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    mb::GlWindow gl(kFramebuffer);
    mb::Renderer renderer;
    std::printf("%d boxes at %dx%d, %s, mean of %d frames\n", kBoxes, kFramebuffer.x,
                kFramebuffer.y, reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames);
    std::printf("%-40s %10s %12s %8s %10s %10s\n", "case", "draw calls", "scene calls", "objects",
                "frame ms", "CPU ms");
    const struct {
        const char* name;
        Sharing sharing;
    } cases[] = {
        {"one mesh, one material", Sharing::one_material},
        {"one mesh, a material each (own colour)", Sharing::material_each},
        {"an equal mesh each, one material", Sharing::mesh_each},
    };
    for (const auto& c : cases) {
        const Figures figures = measure(gl, renderer, c.sharing, frames);
        std::printf("%-40s %10d %12d %8d %10.2f %10.2f\n", c.name, figures.draw_calls,
                    figures.scene_draw_calls, figures.objects, figures.mean_ms, figures.cpu_ms);
    }
    return 0;
}
