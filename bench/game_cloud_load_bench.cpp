// "Load Save" of bloated cloud saves from a scripted service on 127.0.0.1, through the game's own
// request channel, frames run back to back as the frame loop runs them until the save is
// loaded and sent back; then a start on a save file as bloated. Prints the longest frame, the
// peak memory above what was resident before, and the lists as the game holds them after.
//
//   build/release/bench/bench_game_cloud_load_bench
//
// "longest after the answer's frame" leaves out the frame that receives the answer and parses it,
// which belongs to the channel.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "bench/process_memory.hpp"
#include "tests/online/ql_scripted_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;
using marbleton::testing::QlAnswer;
using marbleton::testing::QlScriptedServer;
using marbleton::testing::TempFolder;

constexpr int kLevelIds = 100'000;
constexpr int kPackIds = 40'000;

std::string id_list(const char* prefix, int count) {
    std::string list = "[";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) list += ',';
        list += '"' + std::string(prefix) + std::to_string(i) + '"';
    }
    return list + "]";
}

std::string save_with(const std::string& key, const std::string& list) {
    return R"({"current_level":3,"highest_level":3,")" + key + "\":" + list + "}";
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void load_save(const char* what, const std::string& save) {
    QlScriptedServer server;
    for (const char* route : {"/health", "/me/library", "/packs"}) server.script(route, {{}});
    server.script("/save", {QlAnswer{200, R"({"ok":true,"save":)" + save + "}"}, QlAnswer{}});
    TempFolder user;
    HarnessOptions options;
    options.ql_api_base = server.base();
    options.user_dir = user.path();
    GameHarness h(options);
    marbleton::Main& g = h.game();
    marbleton::testing::run_until_ql_idle(h, std::chrono::seconds(20));
    g.ql_token = "bench";

    const long resident = status_kib("VmRSS:");
    reset_peak();
    g._ql_download_cloud_save();
    double longest = 0;
    double after_arrival = 0;  // the frames after the one that took the answer and parsed it
    bool arrived = false;
    int frames = 0;
    const auto begin = Clock::now();
    std::string loaded;  // the load's toast, replaced once the upload is answered
    while ((loaded.empty() || !g.ql_pending_request.empty()) && ms_since(begin) < 120'000) {
        const auto start = Clock::now();
        h.step_frame();
        const double ms = ms_since(start);
        longest = std::max(longest, ms);
        if (arrived) after_arrival = std::max(after_arrival, ms);
        arrived = arrived || g.ql_pending_request != "save_get";
        ++frames;
        if (g.message_label->text.starts_with("Cloud save loaded")) loaded = g.message_label->text;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // For comparison: a level start and its save, as every Restart makes, on the loaded state.
    const auto restart = Clock::now();
    g._on_restart_pressed();
    h.step_frame();
    const double restart_ms = ms_since(restart);
    std::printf(
        "| %s | %.1f ms | %.1f ms | %.1f ms | %d | %.0f ms | %+.1f MiB | %zu level ids, %zu pack "
        "ids | %s |\n",
        what, longest, after_arrival, restart_ms, frames, ms_since(begin),
        static_cast<double>(status_kib("VmHWM:") - resident) / 1024.0, g.completed_level_ids.size(),
        g.saved_active_pack_ids.size(), loaded.c_str());
}

void start_on_bloated_file() {
    TempFolder user;
    std::ofstream(user.path() / "marbleton_save.json")
        << R"({"current_level":3,"highest_level":3,"completed_level_ids":)"
        << id_list("", kLevelIds) << R"(,"active_pack_ids":)" << id_list("pack-", kPackIds) << "}";
    HarnessOptions options;
    options.user_dir = user.path();
    const long resident = status_kib("VmRSS:");
    reset_peak();
    const auto begin = Clock::now();
    GameHarness h(options);  // the start handler and the first frame
    const double started = ms_since(begin);
    std::printf(
        "| start on a save file with %d level ids and %d pack ids | %.1f ms | | | 1 | %.0f ms "
        "| %+.1f MiB | %zu level ids, %zu pack ids | |\n",
        kLevelIds, kPackIds, started, started,
        static_cast<double>(status_kib("VmHWM:") - resident) / 1024.0,
        h.game().completed_level_ids.size(), h.game().saved_active_pack_ids.size());
}

}  // namespace

int main() {
    std::printf(
        "| case | longest frame | longest after the answer's frame | a Restart's frame after | "
        "frames | until loaded and "
        "sent back | peak memory above "
        "resident | held after | toast |\n|---|---|---|---|---|---|---|---|---|\n");
    load_save("Load Save, 100,000 completed_level_ids",
              save_with("completed_level_ids", id_list("", kLevelIds)));
    load_save("Load Save, 40,000 active_pack_ids",
              save_with("active_pack_ids", id_list("pack-", kPackIds)));
    start_on_bloated_file();
    return 0;
}
