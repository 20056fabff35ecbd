// The native side of bench/web_figures.mjs: the first level at its start (nothing placed, the
// ghosts pulsing, so every frame draws) at 540x960 on a real GLES context (SDL's offscreen
// driver, Mesa's llvmpipe), the same scene the browser figure draws with SwiftShader. Mean wall
// and CPU time (all threads) per frame and the best frame, each finished with glFinish.
//
//   bench_game_first_level_bench [frames]

#include <cstdio>
#include <cstdlib>

#include "bench/frame_timing.hpp"
#include "tests/support/game_harness.hpp"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    marbleton::testing::HarnessOptions options;
    options.render = true;
    options.resource_dir = MARBLETON_SOURCE_DIR;
    marbleton::testing::GameHarness h(options);
    const mb::bench::FrameCost cost = mb::bench::time_frames(frames, [&] { h.step_frame(); }, 10);
    std::printf("first level 540x960, %d frames: wall %.2f ms, CPU %.2f ms, best %.2f ms\n",
                frames, cost.wall_ms, cost.cpu_ms, cost.best_wall_ms);
    return 0;
}
