// The longest frames of a session: all fifteen levels played in one fresh process on a real
// GLES context (SDL's offscreen driver) at 540x960, one tap on the next ghost every 0.3 s of
// game time, each level's picture decoded before its first tap (a player takes seconds
// over a level). Prints the longest frame of the whole session, the longest frame of each
// level's completion (the completion's own frame and the few after it, which show the
// picture), the number of frames over 16.7 ms, and each of those with what the game was doing
// and the CPU time the process spent in it (all threads: more CPU than wall time is work of
// the rasteriser's threads, much less is time the process was not running).
//
//   taskset -c 0,1 env LP_NUM_THREADS=2 bench_game_session_bench

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pin_rasterisers.hpp"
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

struct FrameNote {
    int level;
    std::string doing;
};

}  // namespace

int main() {
    marbleton::testing::HarnessOptions options;
    options.render = true;
    options.resource_dir = MARBLETON_SOURCE_DIR;
    marbleton::testing::GameHarness h(options);
    mb::bench::pin_rasterisers();
    marbleton::Main& g = h.game();
    std::vector<double> times;
    std::vector<double> cpu_times;
    h.frame_times = &times;
    h.frame_cpu_times = &cpu_times;
    std::vector<FrameNote> notes;
    // Notes the frames timed since the last note, up to `end`.
    auto note = [&](int level, const char* doing, std::size_t end) {
        while (notes.size() < end) notes.push_back({level, doing});
    };
    std::printf("%-6s %-14s %8s %24s\n", "level", "model", "frames", "completion: longest ms");
    for (int level = 1; level <= kLevels; ++level) {
        h.finish_pictures();
        note(level, "waiting for its picture", times.size());
        h.play_to_completion();
        const std::size_t completion = times.size() - 1;
        note(level, "play", completion);
        note(level, "the completion", times.size());
        for (int i = 0; i < kCompletionFrames; ++i) h.step_frame();
        note(level, "after the completion (the reveal)", times.size());
        std::printf("%-6d %-14s %8zu %24.2f\n", level, g.current_model.id.c_str(), times.size(),
                    longest(times, completion));
        if (level < kLevels) {
            g._on_next_pressed();
            h.step_frame();
            note(level + 1, "the level's start", times.size());
        }
    }
    const auto over =
        std::count_if(times.begin(), times.end(), [](double ms) { return ms > kFrameBudgetMs; });
    std::printf("session: %zu frames, longest %.2f ms, %ld over %.1f ms\n", times.size(),
                longest(times, 0), static_cast<long>(over), kFrameBudgetMs);
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] <= kFrameBudgetMs) continue;
        std::printf("  frame %3zu: %6.2f ms (CPU %6.2f ms), level %d, %s\n", i, times[i],
                    cpu_times[i], notes[i].level, notes[i].doing.c_str());
    }
    return 0;
}
