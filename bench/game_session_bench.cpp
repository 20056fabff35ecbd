// The longest frames of a session: all fifteen levels played in one fresh process on a real
// GLES context (SDL's offscreen driver) at 540x960, one tap on the next ghost every 0.3 s of
// game time, each level's picture decoded before its first tap (a player takes seconds
// over a level). Prints the longest frame of the whole session, the longest frame of each
// level's completion (the completion's own frame and the few after it, which show the
// picture), and the number of frames over 16.7 ms.
//
//   taskset -c 0,1 env LP_NUM_THREADS=2 bench_game_session_bench

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/game_harness.hpp"

namespace {

constexpr int kLevels = 15;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kCompletionFrames = 5;

double longest(const std::vector<double>& times, std::size_t from) {
    double most = 0.0;
    for (std::size_t i = from; i < times.size(); ++i) most = std::max(most, times[i]);
    return most;
}

}  // namespace

int main() {
    marbleton::testing::HarnessOptions options;
    options.render = true;
    options.resource_dir = MARBLETON_SOURCE_DIR;
    marbleton::testing::GameHarness h(options);
    marbleton::Main& g = h.game();
    std::vector<double> times;
    h.frame_times = &times;
    std::printf("%-6s %-14s %8s %24s\n", "level", "model", "frames", "completion: longest ms");
    for (int level = 1; level <= kLevels; ++level) {
        h.finish_pictures();
        h.play_to_completion();
        const std::size_t completion = times.size() - 1;
        for (int i = 0; i < kCompletionFrames; ++i) h.step_frame();
        std::printf("%-6d %-14s %8zu %24.2f\n", level, g.current_model.id.c_str(), times.size(),
                    longest(times, completion));
        if (level < kLevels) {
            g._on_next_pressed();
            h.step_frame();
        }
    }
    const auto over =
        std::count_if(times.begin(), times.end(), [](double ms) { return ms > kFrameBudgetMs; });
    std::printf("session: %zu frames, longest %.2f ms, %ld over %.1f ms\n", times.size(),
                longest(times, 0), static_cast<long>(over), kFrameBudgetMs);
    return 0;
}
