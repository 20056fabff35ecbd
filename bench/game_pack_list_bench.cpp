// A library of 2,000 packs from a scripted service on 127.0.0.1, applied through the game's own
// request channel, then the Packs screen opened on them: the longest frame of each, frames run
// back to back as the frame loop runs them while an answer is on its way.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/online/ql_scripted_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using marbleton::testing::GameHarness;
using marbleton::testing::QlAnswer;
using marbleton::testing::QlScriptedServer;

constexpr int kPacks = 2000;

double frame_ms(GameHarness& h) {
    const auto start = Clock::now();
    h.step_frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    QlScriptedServer server;
    server.script("/health", {QlAnswer{}});
    server.script("/me/library", {QlAnswer{200, marbleton::testing::library_answer(kPacks)}});
    server.script("/packs", {QlAnswer{200, R"({"ok":true,"packs":[]})"}});
    server.script("/save", {QlAnswer{}});
    // The downloads the library queues wait here: only their queueing is measured.
    server.hold("/download/pack");
    marbleton::testing::HarnessOptions options;
    options.ql_api_base = server.base();
    marbleton::testing::TempFolder user;
    options.user_dir = user.path();
    GameHarness h(options);
    marbleton::Main& g = h.game();
    marbleton::testing::run_until_ql_idle(h, std::chrono::seconds(20));
    g.ql_token = "bench";
    g._ql_sync_library();

    double apply_longest = 0;
    int frames = 0;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while ((g.ql_pending_request == "library" || g.image_packs.size() < kPacks) &&
           Clock::now() < end) {
        const double ms = frame_ms(h);
        if (std::getenv("BENCH_FRAMES"))
            std::printf("%d %.2f %s\n", frames, ms, g.ql_pending_request.c_str());
        apply_longest = std::max(apply_longest, ms);
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::printf(
        "library of %d packs: %zu packs registered, %zu downloads queued, longest frame "
        "%.2f ms over %d frames\n",
        kPacks, g.image_packs.size(), g.ql_download_queue.size(), apply_longest, frames);

    // The press that opens the screen belongs to the frame that shows it.
    const auto opened = Clock::now();
    g._show_packs_menu();
    h.step_frame();
    double screen_longest =
        std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    double shown_longest = 0;
    for (int i = 0; i < 30; ++i) shown_longest = std::max(shown_longest, frame_ms(h));
    std::printf("Packs screen: opening frame %.2f ms, longest frame after it %.2f ms\n",
                screen_longest, shown_longest);
    server.release();
    return 0;
}
