// Hostile answers from a scripted service on 127.0.0.1 through the game's own request channel:
// the longest frame while the answer is taken in and the process's peak memory, one process per
// case (each case's peak is its own). Frames run as the frame loop runs them while an answer is
// on its way, a millisecond apart.
//
//     bench_game_hostile_answer_bench            all cases, one table row each
//     bench_game_hostile_answer_bench CASE       one case

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_memory.hpp"
#include "tests/online/ql_scripted_server.hpp"

// Handed to posix_spawn in main, so a BENCH_FRAMES set by the caller reaches each case's process.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using marbleton::Main;
using marbleton::testing::GameHarness;
using marbleton::testing::QlAnswer;
using marbleton::testing::QlScriptedServer;

// 15,728,640 bytes. The 12 bytes of JSON that error_of puts around the text still leave the body
// below the 16 MiB at which the endless case is cut.
constexpr std::size_t kHugeText = 15u << 20;

std::string error_of(std::size_t bytes) {
    return R"({"error":")" + std::string(bytes, 'e') + "\"}";
}

struct Run {
    double longest_ms = 0;
    int frames = 0;
    bool done = false;
};

// Frames until the condition holds or the limit passes.
template <class Done>
Run frames_until(GameHarness& h, Done done, std::chrono::seconds limit) {
    Run run;
    const auto end = Clock::now() + limit;
    const bool show = std::getenv("BENCH_FRAMES") != nullptr;
    // The condition is tested after each frame and before the clock, so at least one frame runs,
    // and a condition met by the last frame counts even when the limit has just passed. A frame
    // under way is not interrupted by the limit.
    do {
        const auto start = Clock::now();
        h.step_frame();
        // Taken before the printing and the sleep below, so neither counts in the frame's time.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (show && ms > 20) std::printf("  frame %d: %.1f ms\n", run.frames, ms);
        run.longest_ms = std::max(run.longest_ms, ms);
        ++run.frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!(run.done = done()) && Clock::now() < end);
    return run;
}

// The name travels to the child as its argument and run_case compares it as text, so the two must
// change together: a name that no branch there matches runs the library case.
struct Case {
    const char* name;
    const char* what;
};
constexpr Case kCases[] = {
    {"save_error", "save upload answered 400 with a 15 MB error text"},
    {"start_500", "HTTP 500 with a 15 MB error text at start"},
    {"endless", "1 GB answer without a length (cut at 16 MiB) for the excerpt"},
    {"library", "library of 2,000 packs"},
};

int run_case(const std::string& name) {
    QlScriptedServer server;
    server.script("/health", {QlAnswer{}});
    server.script("/packs", {QlAnswer{200, R"({"ok":true,"packs":[]})"}});
    server.hold("/download/pack");
    marbleton::testing::TempFolder user;
    marbleton::testing::HarnessOptions options;
    options.ql_api_base = server.base();
    options.user_dir = user.path();
    options.start = false;
    if (name == "start_500") server.script("/health", {QlAnswer{500, error_of(kHugeText)}});
    GameHarness h(options);
    Main& g = h.game();
    // Read before h.start() in each case, so the + figure also includes what starting the game
    // takes.
    const double base_kib = static_cast<double>(status_kib("VmRSS:"));
    Run run;
    const auto idle = [&g] { return g.ql_pending_request.empty(); };
    if (name == "start_500") {
        h.start();
        // The code 500 shows that this answer came in; an empty pending request alone would also
        // hold with no request sent.
        run = frames_until(
            h, [&] { return g.ql_last_http_code == 500 && idle(); }, std::chrono::seconds(30));
    } else {
        h.start();
        // The requests made at the start finish here, outside frames_until, so their frames stay
        // out of the result.
        marbleton::testing::run_until_ql_idle(h, std::chrono::seconds(20));
        g.ql_token = "bench";
        // Downloads the library queues are held: its own answer is what counts.
        const auto started = [&g] {
            return g.ql_pending_request.empty() || g.ql_pending_request == "download_pack";
        };
        if (name == "save_error") {
            server.script("/save", {QlAnswer{400, error_of(kHugeText)}});
            g._ql_upload_cloud_save();
        } else if (name == "endless") {
            // The body opens the owned_packs array without closing it, and the size given is 1
            // GiB, 64 times the cut.
            server.script("/me/library", {QlAnswer{200, R"({"ok":true,"owned_packs":[)",
                                                   "application/json", std::size_t{1} << 30}});
            g._ql_sync_library();
        } else {
            server.script("/me/library", {QlAnswer{200, marbleton::testing::library_answer(2000)}});
            g._ql_sync_library();
        }
        run = frames_until(h, started, std::chrono::seconds(30));
    }
    // The kernel's high-water mark for the whole life of the process, which is why each case needs
    // a process of its own.
    const double peak_kib = static_cast<double>(status_kib("VmHWM:"));
    // Both readings are in KiB: a peak of 204,800 over a base of 102,400 prints as 200 MiB (+100).
    // The shortened status is a temporary that lives until printf returns.
    std::printf("| %s | %.1f ms | %d | %.0f MiB (+%.0f) | %s |\n", name.c_str(), run.longest_ms,
                run.frames, peak_kib / 1024.0, (peak_kib - base_kib) / 1024.0,
                run.done ? g.ql_last_status.substr(0, 60).c_str() : "NOT DONE in 30 s");
    std::fflush(stdout);
    server.release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return run_case(argv[1]);
    std::printf(
        "| case | longest frame | frames | peak memory (+ over the started game) | status |\n");
    std::printf("|---|---|---|---|---|\n");
    // The children write to the same stdout, so a header still in this process's buffer would come
    // out after their rows.
    std::fflush(stdout);
    for (const Case& c : kCases) {
        std::vector<char*> args{argv[0], const_cast<char*>(c.name), nullptr};
        pid_t child = 0;
        // /proc/self/exe starts this same program whatever argv[0] holds or the working directory
        // is.
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0)
            return 1;
        int status = 0;
        // One case at a time, so that they do not compete for the processor and the rows keep the
        // order of kCases.
        waitpid(child, &status, 0);
    }
    return 0;
}
