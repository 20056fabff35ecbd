// A 50 MB pack archive through the game's own path on loopback, against the usual tools on the
// same file in the same run: the download (the game's HTTP client polled once a frame, as the
// frame loop does) against curl, and the installation (archive kept, staged unpack, rescan of
// the registry, save) against Info-ZIP unzip. Medians of alternating rounds.
//
// With --stalls: hostile downloads at 60 frames a second (a pack that inflates to 448 MiB
// within the archive caps, 40 entries whose sizes lie, three packs of 200 MiB of random bytes),
// each giving the longest frame, the peak memory over the start and the toasts.

#include <httplib.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_memory.hpp"
#include "platform/io/files.hpp"
#include "tests/support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;
using marbleton::testing::TempFolder;

constexpr int kPictures = 50;
constexpr std::size_t kPictureBytes = 1000 * 1000;  // 50 MB in all
constexpr int kRounds = 5;
constexpr const char* kSlug = "big-pack";

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so the caller's order is kept. The list must not be empty. Five values give the
// third smallest; an even count gives the upper of the middle two, so ten give the sixth.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Pictures are compressed already, so the archive stores them: random bytes stand in for them.
bool write_archive(const fs::path& file) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return false;
    // A fixed seed gives the same archive in every run.
    std::mt19937 random(7);
    // libzip does not copy these buffers and reads them only in zip_close, so they have to live
    // until then. The vector has its full size from the start, which keeps the strings from
    // moving.
    std::vector<std::string> contents(kPictures);
    for (int i = 0; i < kPictures; ++i) {
        std::string& bytes = contents[static_cast<std::size_t>(i)];
        bytes.resize(kPictureBytes);
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string name = "images/picture" + std::to_string(i) + ".png";
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0)) {
            zip_discard(archive);
            return false;
        }
    }
    // The file is written here, so this result decides whether the archive exists at all.
    return zip_close(archive) == 0;
}

// An httplib server on 127.0.0.1, serving on a thread of its own once its routes are set.
struct Listening {
    httplib::Server server;
    int port = 0;
    std::thread thread;

    // Binding happens before the thread starts, so the port the system picked is known when this
    // returns and base() can be called at once. Connections made before the thread is listening
    // wait in the socket's queue.
    void start() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // The stop makes listen_after_bind return; joining first would wait for good. The check covers
    // a server that was never started.
    ~Listening() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port) + "/quillory/api/v1";
    }
};

// Serves one archive from memory, to curl and to the game alike, so that both download the same
// bytes from the same server.
class ArchiveServer {
  public:
    explicit ArchiveServer(std::string bytes) : bytes_(std::move(bytes)) {
        // One route takes every GET, and the path decides: pack downloads get the archive,
        // whatever their slug, and the rest get a small JSON answer.
        listening_.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.path.ends_with("/download/pack")) {
                res.set_content(bytes_.data(), bytes_.size(), "application/zip");
            } else {
                res.set_content(R"({"ok":true})", "application/json");  // the start-up check
            }
        });
        listening_.start();
    }
    std::string base() const { return listening_.base(); }

  private:
    std::string bytes_;
    Listening listening_;  // last: it stops serving before the rest goes
};

// Gives 0 when the shell command succeeded, which is what the callers test for.
int run(const std::string& command) {
    return std::system(command.c_str());
}

// The download alone cannot be timed, because its completion also installs the pack. main
// subtracts one from the other: 0.9 s for both and 0.5 s for the installation leave 0.4 s of
// download.
struct GameTimes {
    double fetch_and_install = 0;
    double install = 0;
};

// One download through the request slot, installed by the completion; then the installation
// alone on the same bytes. frame_seconds 0 runs frames back to back.
GameTimes game_round(const std::string& base, const std::vector<std::uint8_t>& bytes,
                     double frame_seconds) {
    HarnessOptions options;
    options.ql_api_base = base;
    GameHarness h(options);
    marbleton::Main& g = h.game();
    // The start-up health check goes first.
    for (int i = 0; i < 2000 && !g.ql_pending_request.empty(); ++i) {
        h.step_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set only after the start-up check is through. It is the same token that curl sends.
    g.ql_token = "bench";
    GameTimes times;
    const auto start = Clock::now();
    g._ql_queue_pack_download(kSlug);
    auto next_frame = start;
    while (g.ql_pending_request == "download_pack") {
        // Each deadline is counted from the one before and not from now, so a late frame is made
        // up for and the average rate holds. With 0 the deadline stays at the start, and the sleep
        // returns at once.
        next_frame += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(frame_seconds));
        std::this_thread::sleep_until(next_frame);
        h.step_frame();
    }
    times.fetch_and_install = seconds_since(start);
    // A failed download would end the loop early and look fast, so the figures count only if the
    // pack is there with all 50 pictures.
    if (!g._get_pack(kSlug) || g._get_pack(kSlug)->image_paths.size() != kPictures) {
        std::fprintf(stderr, "the game did not install the pack: %s\n", g.ql_last_status.c_str());
        std::exit(1);
    }
    g.ql_token.clear();  // the installation's save must not upload here
    const auto install_start = Clock::now();
    // Installs over the pack that the download has just put in place, with bytes already in
    // memory, so no network time is included.
    g._ql_install_pack_zip(kSlug, bytes);
    while (!g.ql_pending_request.empty()) h.step_frame();  // an unpack off the frame
    times.install = seconds_since(install_start);
    return times;
}

// ---- --stalls ---------------------------------------------------------------------------

// Archives served from their files a piece at a time, so that the server adds no memory.
class FileServer {
  public:
    // The slug in the query picks the file. A path other than the download, or a slug that is not
    // in the map, gets the JSON answer that the start-up check also receives.
    explicit FileServer(std::map<std::string, fs::path> archives) : archives_(std::move(archives)) {
        listening_.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const auto found = archives_.find(req.get_param_value("slug"));
            if (!req.path.ends_with("/download/pack") || found == archives_.end()) {
                res.set_content(R"({"ok":true})", "application/json");
                return;
            }
            const fs::path file = found->second;
            // The provider runs after this handler has returned, so it holds its own copy of the
            // path rather than a reference to a local.
            res.set_content_provider(
                fs::file_size(file), "application/zip",
                [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    std::ifstream in(file, std::ios::binary);
                    in.seekg(static_cast<std::streamoff>(offset));
                    // At most 1 MiB a call, so a 200 MiB archive takes at least 200 calls and is
                    // never whole in the server's memory. That matters because server and game
                    // share the process whose peak is measured.
                    std::vector<char> piece(std::min<std::size_t>(length, 1u << 20));
                    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
                    // Passes on the bytes really read, which may be fewer than the piece holds.
                    sink.write(piece.data(), static_cast<std::size_t>(in.gcount()));
                    return true;
                });
        });
        listening_.server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"ok":true})", "application/json");  // the cloud upload
        });
        listening_.start();
    }
    std::string base() const { return listening_.base(); }

  private:
    std::map<std::string, fs::path> archives_;
    Listening listening_;  // last: it stops serving before the rest goes
};

struct StallCase {
    const char* what;
    std::map<std::string, fs::path> archives;  // slug -> archive
};

// The downloads of one case at 60 frames a second, until the game has nothing left to do.
void stall_round(const StallCase& c) {
    // Declared before the harness, so it is destroyed after it and still answers while the game
    // shuts down.
    FileServer server(c.archives);
    HarnessOptions options;
    options.ql_api_base = server.base();
    GameHarness h(options);
    marbleton::Main& g = h.game();
    for (int i = 0; i < 2000 && !g.ql_pending_request.empty(); ++i) {
        h.step_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g.ql_token = "bench";
    // The peak is reset and the start noted after the start-up check, so that building the game
    // and its first frames do not count as download memory.
    reset_peak();
    const long start_kib = status_kib("VmRSS:");
    std::vector<std::string> toasts;
    // Notes the label's text when it differs from the last one noted. A toast that stays up for
    // many frames is listed once, and one that returns after another is listed again.
    const auto note_toast = [&] {
        const std::string& text = g.message_label->text;
        if (toasts.empty() || toasts.back() != text) toasts.push_back(text);
    };
    const auto start = Clock::now();
    // All packs of the case are queued before the first frame, so the three-pack case also
    // exercises the game's queue.
    for (const auto& [slug, archive] : c.archives) g._ql_queue_pack_download(slug);
    note_toast();
    double longest = 0;
    auto next_frame = Clock::now();
    // An empty request slot is not enough: another pack may wait in the queue, or background work
    // may still be running.
    while (!g.ql_pending_request.empty() || !g.ql_download_queue.empty() ||
           h.platform().background().busy()) {
        next_frame += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next_frame);
        // Taken after the sleep, so the longest frame holds the game's work and not the wait for
        // the deadline.
        const auto frame_start = Clock::now();
        h.step_frame();
        longest = std::max(longest, seconds_since(frame_start));
        note_toast();
        // Gives up after two minutes; the row is still printed, with the figures up to then.
        if (seconds_since(start) > 120) break;
    }
    // Highest resident size since the reset less the resident size at the start, turned from KiB
    // into MiB.
    const double mib = static_cast<double>(status_kib("VmHWM:") - start_kib) / 1024.0;
    std::string shown;
    for (const std::string& toast : toasts) {
        // Keeps the toasts about downloads and their outcome; other messages the label showed are
        // left out of the row.
        if (toast.starts_with("Downloaded") || toast.starts_with("Could") ||
            toast.starts_with("Pack") || toast.starts_with("Network")) {
            shown += (shown.empty() ? "" : " / ") + toast;
        }
    }
    std::printf("%-48s %9.1f %10.0f %6.1f  %s\n", c.what, longest * 1000.0, mib,
                seconds_since(start), shown.c_str());
}

// Has Python write the archive with the fuzz tests' own seed maker: count entries of mib MiB each.
// A stated_size above 0 is passed on as the size the entries claim; 0 leaves that argument out.
bool make_bomb(const fs::path& file, int mib, int count, int stated_size) {
    const std::string call =
        "import pathlib, sys; sys.path.insert(0, '" MARBLETON_SOURCE_DIR
        "/tests/fuzz'); import make_zip_seeds as m; m.write_bomb(pathlib.Path('" +
        file.string() + "'), " + std::to_string(mib) + ", count=" + std::to_string(count) +
        (stated_size > 0 ? ", stated_size=" + std::to_string(stated_size) : "") + ")";
    return run("python3 -c \"" + call + "\"") == 0;
}

// Writes random bytes a block at a time: 131072 words of 8 bytes make 1 MiB, so 200 MiB takes 200
// rounds. The last write is cut to what remains, for sizes that are no multiple of the block.
bool make_random_file(const fs::path& file, std::size_t bytes) {
    std::mt19937_64 random(3);
    std::ofstream out(file, std::ios::binary);
    std::vector<std::uint64_t> block(1u << 17);
    for (std::size_t done = 0; done < bytes; done += block.size() * 8) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(std::min(bytes - done, block.size() * 8)));
    }
    return static_cast<bool>(out);
}

// Builds the archives first, so that their cost stays out of the timings, and stops with 1 if one
// of them cannot be made.
int run_stalls() {
    TempFolder work;
    const fs::path big = work.path() / "big.zip";
    const fs::path liars = work.path() / "liars.zip";
    const fs::path noise = work.path() / "noise.zip";
    if (!make_bomb(big, 64, 7, 0) || !make_bomb(liars, 16, 40, 1024) ||
        !make_random_file(noise, 200u << 20)) {
        return 1;
    }
    // The first case is 7 entries of 64 MiB, 448 MiB in all; in the second, each entry of 16 MiB
    // claims 1024 bytes. The third serves one file under three slugs, which the game sees as three
    // packs.
    const StallCase cases[] = {
        {"448 MiB inflated, within the archive caps", {{"big-pack", big}}},
        {"40 entries whose sizes lie (16 MiB each)", {{"liar-pack", liars}}},
        {"three packs of 200 MiB random bytes",
         {{"noise-a", noise}, {"noise-b", noise}, {"noise-c", noise}}},
    };
    std::printf("%-48s %9s %10s %6s  %s\n", "download", "frame ms", "peak MiB", "s", "toasts");
    for (const StallCase& c : cases) stall_round(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--stalls") == 0) return run_stalls();
    TempFolder work;
    const fs::path archive = work.path() / "pack.zip";
    if (!write_archive(archive)) return 1;
    const std::vector<std::uint8_t> bytes = mb::read_file_bytes(archive).value();
    // Started once for all rounds, so curl and the game meet the same running server.
    ArchiveServer server(std::string(bytes.begin(), bytes.end()));
    const std::string url = server.base() + "/download/pack?slug=" + kSlug;

    std::vector<double> curl, unzip, game_back_to_back, game_60fps, install;
    // The tools and the game take turns within a round, so a slow spell of the machine touches
    // them all instead of one.
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        // With -f an HTTP error gives a failing exit code, so an error page is not timed as a
        // download.
        if (run("curl -s -f -H 'Authorization: Bearer bench' -o '" +
                (work.path() / "curl.zip").string() + "' '" + url + "'") != 0) {
            return 1;
        }
        curl.push_back(seconds_since(start));
        // Removed before the clock starts, so unzip writes into a new folder in each round and the
        // removal is not timed.
        fs::remove_all(work.path() / "unzipped");
        start = Clock::now();
        if (run("unzip -q -o '" + archive.string() + "' -d '" +
                (work.path() / "unzipped").string() + "'") != 0) {
            return 1;
        }
        unzip.push_back(seconds_since(start));

        const GameTimes fast = game_round(server.base(), bytes, 0.0);
        const GameTimes paced = game_round(server.base(), bytes, 1.0 / 60.0);
        // Each download figure uses the installation time of its own round and pace.
        game_back_to_back.push_back(fast.fetch_and_install - fast.install);
        game_60fps.push_back(paced.fetch_and_install - paced.install);
        // Frame pacing does not enter the separate installation, so both runs feed one list, which
        // ends with 10 values for 5 rounds.
        install.push_back(fast.install);
        install.push_back(paced.install);
    }

    // Decimal megabytes, to match the 50 MB of pictures; the stall figures are in MiB.
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::printf("pack archive: %.1f MB, %d pictures, medians of %d rounds\n", mb, kPictures,
                kRounds);
    std::printf("%-44s %9s %9s\n", "", "seconds", "vs tool");
    std::printf("%-44s %9.3f\n", "curl download", median(curl));
    // The last column is the game's median over the tool's, so above 1 the game is slower.
    std::printf("%-44s %9.3f %8.2fx\n", "game download, frames back to back",
                median(game_back_to_back), median(game_back_to_back) / median(curl));
    std::printf("%-44s %9.3f %8.2fx\n", "game download, 60 frames a second", median(game_60fps),
                median(game_60fps) / median(curl));
    std::printf("%-44s %9.3f\n", "unzip", median(unzip));
    std::printf("%-44s %9.3f %8.2fx\n", "game install (keep, unpack, rescan, save)",
                median(install), median(install) / median(unzip));
    return 0;
}
