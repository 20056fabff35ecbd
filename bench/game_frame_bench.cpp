// CPU cost of one game frame with the largest model on the plate (headless: input, frame
// handler, animations, end-of-frame queues and the 2D layout and draw list, no GPU), and
// the draw calls of a rendered frame of the full "city_block" model.

#include <benchmark/benchmark.h>

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    report_city_block_draw_calls();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
