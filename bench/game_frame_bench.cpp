// CPU cost of one game frame with the largest model on the plate (headless: input, frame
// handler, animations, end-of-frame queues and the 2D layout and draw list, no GPU), and
// the draw calls of a rendered frame of the full "city_block" model.
//
//   bench_game_frame                  the above (Google Benchmark flags apply)
//   bench_game_frame render [frames]  rendered frames of the finished city_block at 1080x1920
//                                     and 540x960: the game's renderer beside the independent
//                                     flat floor (bench_flat_floor, a program of its own that
//                                     links nothing of the game, drawing the same triangles
//                                     from a file this bench writes), beside the renderer's own
//                                     flat mode (every mesh unshaded, the same 2D layer) and
//                                     beside forced 4x multisampling; then the game's scene
//                                     alone and its 2D layer alone. Ratios are to the
//                                     independent floor, run again after every row and taken
//                                     as the mean of the runs just before and after the row.
//
// For the 2-core figure: taskset -c 0,1 env LP_NUM_THREADS=2 bench_game_frame render

#include <benchmark/benchmark.h>
#include "platform/gfx/gl.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/flat_mesh_file.hpp"
#include "bench/frame_timing.hpp"
#include "bench/pin_rasterisers.hpp"
#include "platform/gfx/gl_window.hpp"
#include "platform/gfx/scene_collect.hpp"
#include "tests/support/game_harness.hpp"

namespace {

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;

constexpr int kCityBlockLevel = 11;

void show_city_block(GameHarness& h) {
    h.game().completed_level_ids.push_back(std::to_string(kCityBlockLevel));
    h.game()._start_level(kCityBlockLevel);  // already built: every brick as a solid
    h.step_frame();
}

void BM_FrameWithCityBlock(benchmark::State& state) {
    GameHarness h;
    show_city_block(h);
    for (auto _ : state) h.step_frame();
    state.counters["solids"] = static_cast<double>(h.game().solid_root->children().size());
}
BENCHMARK(BM_FrameWithCityBlock)->Unit(benchmark::kMicrosecond);

void BM_FrameMidBuildWithCityBlockGhosts(benchmark::State& state) {
    GameHarness h;
    h.game()._start_level(kCityBlockLevel, true);
    h.step_frame();
    for (auto _ : state) h.step_frame();
}
BENCHMARK(BM_FrameMidBuildWithCityBlockGhosts)->Unit(benchmark::kMicrosecond);

void report_city_block_draw_calls() {
    HarnessOptions options;
    options.render = true;
    GameHarness h(options);
    show_city_block(h);
    h.step_frame();
    const mb::RenderStats* stats = h.platform().backend().render_stats();
    if (stats) {
        std::printf(
            "city_block rendered at 540x960: %d draw calls per frame (%d for the scene, %d mesh "
            "objects)\n",
            stats->draw_calls, stats->scene_draw_calls, stats->objects);
    }
}

// Every triangle the renderer would draw, in world space, coloured by its material.
mb::bench::FlatMesh flat_mesh_of(const mb::Scene& scene, glm::ivec2 size) {
    mb::bench::FlatMesh out;
    const mb::Camera3D* camera = scene.camera.get();
    if (!camera) return out;
    const glm::mat4 view = camera->view_matrix();
    const glm::mat4 view_projection =
        camera->projection_matrix(static_cast<float>(size.x) / static_cast<float>(size.y)) * view;
    std::memcpy(out.view_projection, &view_projection[0][0], sizeof out.view_projection);
    mb::CollectedScene collected;
    collect_scene(scene, view, mb::Material{}, collected);
    for (const auto* list : {&collected.opaque, &collected.blended}) {
        for (const mb::DrawItem& item : *list) {
            const glm::vec4 color = item.material->albedo;
            for (const std::uint32_t index : item.mesh->indices()) {
                const glm::vec4 p =
                    item.model * glm::vec4(item.mesh->vertices()[index].position, 1.0f);
                out.vertices.insert(out.vertices.end(),
                                    {p.x, p.y, p.z, color.x, color.y, color.z, color.w});
            }
        }
    }
    return out;
}

// bench_flat_floor beside this program on the same triangles: a fresh process with a context
// of its own for each run. It runs before the first of the game's rows and again after each,
// so that every row is taken against the floor measured just around it (the machine's other
// work drifts over a table's run).
class IndependentFloor {
  public:
    IndependentFloor(const std::string& self, const mb::Scene& scene, glm::ivec2 size, int frames)
        : file_((std::filesystem::temp_directory_path() /
                 ("marbleton_flat_" + std::to_string(getpid()) + ".bin"))
                    .string()),
          command_((std::filesystem::path(self).parent_path() / "bench_flat_floor").string() + " " +
                   file_ + " " + std::to_string(size.x) + " " + std::to_string(size.y) + " " +
                   std::to_string(frames)),
          written_(mb::bench::write_flat_mesh(file_, flat_mesh_of(scene, size))) {}
    ~IndependentFloor() { std::filesystem::remove(file_); }
    IndependentFloor(const IndependentFloor&) = delete;
    IndependentFloor& operator=(const IndependentFloor&) = delete;

    // False when it cannot run.
    bool run(mb::bench::FrameCost& cost) const {
        if (!written_) return false;
        FILE* pipe = popen(command_.c_str(), "r");
        bool ok = pipe != nullptr && std::fscanf(pipe, "%lf %lf %lf", &cost.wall_ms, &cost.cpu_ms,
                                                 &cost.best_wall_ms) == 3;
        if (pipe != nullptr) ok = pclose(pipe) == 0 && ok;
        return ok;
    }

  private:
    std::string file_;
    std::string command_;
    bool written_;
};

// The scene and 2D layer come from a headless game at the frame's size; each renderer draws
// them in turn on one offscreen context (one at a time: GPU copies belong to one renderer).
int report_render_costs(const std::string& self, int frames) {
    std::printf("%-10s %-26s %10s %10s %8s %10s %10s\n", "size", "renderer", "frame ms", "CPU ms",
                "vs floor", "best ms", "floor ms");
    for (const glm::ivec2 size : {glm::ivec2{1080, 1920}, glm::ivec2{540, 960}}) {
        HarnessOptions options;
        options.size = size;
        options.resource_dir = MARBLETON_SOURCE_DIR;  // the level's picture behind the model
        GameHarness h(options);
        show_city_block(h);
        mb::DrawList ui;
        h.platform().ui().draw(ui);
        mb::GlWindow gl(size);
        mb::bench::pin_rasterisers();
        mb::RendererOptions floor;
        floor.flat_floor = true;
        mb::RendererOptions multisampled;
        multisampled.antialiasing = mb::Antialiasing::multisample;
        const struct {
            const char* name;
            mb::RendererOptions options;
        } cases[] = {
            {"renderer's own flat mode", floor},
            {"game (automatic)", mb::RendererOptions{}},
            {"game, 4x multisampling", multisampled},
        };
        const std::string label = std::to_string(size.x) + "x" + std::to_string(size.y);
        const IndependentFloor floor_program(self, h.platform().scene(), size, frames);
        mb::bench::FrameCost independent;
        if (!floor_program.run(independent)) {
            std::fprintf(stderr, "bench_flat_floor did not run\n");
            return 1;
        }
        std::printf("%-10s %-26s %10.2f %10.2f %7.2fx %10.2f\n", label.c_str(),
                    "independent flat floor", independent.wall_ms, independent.cpu_ms, 1.0,
                    independent.best_wall_ms);
        std::vector<double> floor_walls{independent.wall_ms};
        bool floor_ran = true;
        auto report = [&](const char* name, const mb::RendererOptions& renderer_options,
                          const mb::Scene& scene, const mb::DrawList& layer) {
            mb::Renderer renderer(renderer_options);
            // Pictures arrive over a few frames; the frames timed are those after.
            for (int frame = 0; frame < 100 && (frame == 0 || renderer.has_pending_work());
                 ++frame) {
                renderer.render(scene, layer, size);
                gl.swap();
            }
            const mb::bench::FrameCost cost = mb::bench::time_frames(frames, [&] {
                renderer.render(scene, layer, size);
                gl.swap();
            });
            const double floor_before = floor_walls.back();
            floor_ran = floor_program.run(independent) && floor_ran;
            floor_walls.push_back(independent.wall_ms);
            const double floor_ms = (floor_before + independent.wall_ms) / 2.0;
            std::printf("%-10s %-26s %10.2f %10.2f %7.2fx %10.2f %10.2f\n", label.c_str(), name,
                        cost.wall_ms, cost.cpu_ms, cost.wall_ms / floor_ms, cost.best_wall_ms,
                        floor_ms);
        };
        for (const auto& c : cases) report(c.name, c.options, h.platform().scene(), ui);
        // Where the game's frame goes: its scene without the 2D layer, and the 2D layer over
        // the background alone.
        report("game, scene only", mb::RendererOptions{}, h.platform().scene(), mb::DrawList{});
        report("game, 2D layer only", mb::RendererOptions{}, mb::Scene{}, ui);
        report("game, background only", mb::RendererOptions{}, mb::Scene{}, mb::DrawList{});
        if (!floor_ran) {
            std::fprintf(stderr, "bench_flat_floor did not run\n");
            return 1;
        }
        std::sort(floor_walls.begin(), floor_walls.end());
        std::printf("%-10s %-26s %10.2f   (median of %zu runs, %.2f to %.2f)\n", label.c_str(),
                    "independent floor, median", floor_walls[floor_walls.size() / 2],
                    floor_walls.size(), floor_walls.front(), floor_walls.back());
        if (size.y == 960) {
            std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "render") == 0) {
        return report_render_costs(argv[0], argc > 2 ? std::max(1, std::atoi(argv[2])) : 20);
    }
    benchmark::Initialize(&argc, argv);
    report_city_block_draw_calls();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
