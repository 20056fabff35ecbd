// Pack downloads from a scripted service on 127.0.0.1, through the whole path: the archive
// arrives in a file, is unpacked off the frame while the game plays on and the request slot
// waits for it, and a download that fails (not an archive, too many entries, sizes that lie, an
// error status, over the storage limit) leaves nothing on disk and is not fetched again in this
// run.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/io/files.hpp"
#include "tests/online/online_game.hpp"
#include "tests/platform_io/zip_test_archives.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;
using mb::test::everything_below;
using mb::test::Member;
using testing::GameHarness;
using testing::QlAnswer;
using testing::request_lines;
using testing::settle;
using testing::TempFolder;

constexpr const char* kLibrary = R"({"ok":true,"owned_packs":[{"slug":"ocean"}]})";
constexpr const char* kCatalogue = R"({"ok":true,"packs":[{"slug":"ocean"}]})";

std::string random_bytes(std::size_t count) {
    std::mt19937 random(11);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string file_text(const fs::path& file) {
    const auto bytes = mb::read_file_bytes(file).value_or(std::vector<std::uint8_t>{});
    return {bytes.begin(), bytes.end()};
}

QlAnswer zip_answer(std::string bytes) {
    return {200, std::move(bytes), "application/zip"};
}

// Keeps the game's one worker busy until let go, so that a test sees the game while the job
// queued behind it is unfinished. Shutting the game down lets it go too.
class WorkerHold {
  public:
    explicit WorkerHold(mb::BackgroundWork& work) {
        work.run([this](mb::StopToken stop) {
            std::unique_lock lock(mutex_);
            // The stop is a flag nobody signals: looked at between short waits.
            while (!let_go_ && !stop.stop_requested()) {
                released_.wait_for(lock, std::chrono::milliseconds(10));
            }
            return mb::BackgroundWork::Result{};
        });
    }
    void let_go() {
        {
            std::lock_guard lock(mutex_);
            let_go_ = true;
        }
        released_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool let_go_ = false;
};

class PackDownload : public testing::QlOnlineTest {
  protected:
    PackDownload() {
        testing::write_picture(scratch_.path() / "p.png");
        picture_ = file_text(scratch_.path() / "p.png");
        server.script("/me/library", {{200, kLibrary}});
        server.script("/packs", {{200, kCatalogue}});
        server.script("/save", {QlAnswer{}});
    }

    std::unique_ptr<GameHarness> start_signed_in() {
        auto h = start_game(server.base(), user_.path());
        h->game().ql_token = "token-of-the-test";
        return h;
    }

    std::string zip_of(const std::vector<Member>& members) {
        const fs::path file = scratch_.path() / "made.zip";
        EXPECT_TRUE(mb::test::write_zip(file, members));
        return file_text(file);
    }

    std::size_t downloads_asked() const {
        std::size_t count = 0;
        for (const std::string& line : request_lines(server, 0))
            count += line.starts_with("GET /download/pack") ? 1 : 0;
        return count;
    }

    TempFolder user_;
    TempFolder scratch_;
    std::string picture_;
};

TEST_F(PackDownload, ThePackIsUnpackedWhileTheFramesGoOnAndTheSlotWaitsForIt) {
    const std::string archive = zip_of({{"images/a.png", picture_}});
    server.script("/download/pack", {zip_answer(archive)});
    auto h = start_signed_in();
    Main& g = h->game();
    const std::size_t before = server.seen().size();
    WorkerHold hold(h->platform().background());
    g._ql_sync_library();
    // The answer is in and the unpack queued behind the held worker.
    ASSERT_TRUE(testing::run_until(*h, [&] {
        return g.ql_pending_request == "download_pack" && !g.ql_http->busy() &&
               h->platform().background().busy();
    }));
    const fs::path received = g._ql_download_file("ocean");
    EXPECT_EQ(file_text(received), archive) << "the body went to its file";

    const int placed = g._placed_count();
    g._place_brick_at_ghost(g._next_unplaced_ghost(), true);
    for (int frame = 0; frame < 10; ++frame) h->step_frame();
    EXPECT_EQ(g._placed_count(), placed + 1) << "the game plays on";
    EXPECT_EQ(g.ql_pending_request, "download_pack") << "the slot waits for the unpack";
    EXPECT_FALSE(fs::exists(user_.path() / "server_packs/ocean"));
    EXPECT_EQ(request_lines(server, before),
              (std::vector<std::string>{"GET /me/library", "GET /download/pack?slug=ocean"}));

    hold.let_go();
    ASSERT_TRUE(settle(*h));
    // The order of a download answered at once: its save's upload, then the catalogue.
    EXPECT_EQ(request_lines(server, before),
              (std::vector<std::string>{"GET /me/library", "GET /download/pack?slug=ocean",
                                        "POST /save", "GET /packs?app=marbleton", "POST /save"}));
    ASSERT_NE(g._get_pack("ocean"), nullptr);
    EXPECT_EQ(g._get_pack("ocean")->image_paths,
              std::vector<std::string>{"user://server_packs/ocean/images/a.png"});
    EXPECT_EQ(everything_below(user_.path() / "downloads"), std::vector<std::string>{"ocean.zip"});
    EXPECT_EQ(file_text(user_.path() / "downloads/ocean.zip"), archive);
}

// Each failure is seen while the catalogue request that follows it is held: its toast is still
// shown then. The catalogue lists the same pack, and a second sync follows; neither fetches it
// again.
TEST_F(PackDownload, AFailedDownloadLeavesNothingAndIsNotFetchedAgain) {
    const fs::path seeds = scratch_.path() / "seeds";
    ASSERT_TRUE(mb::test::make_seed_archives(seeds, 100));
    std::vector<Member> crowd;
    for (int i = 0; i <= 4096; ++i) crowd.push_back({"p" + std::to_string(i) + ".png", "x"});
    const struct {
        const char* what;
        QlAnswer answer;
        const char* toast;
    } cases[] = {
        {"random bytes", zip_answer(random_bytes(3u << 20)), "Could not open downloaded pack."},
        {"over the entry count", zip_answer(zip_of(crowd)), "Could not open downloaded pack."},
        {"sizes that lie", zip_answer(file_text(seeds / "hidden_bomb.zip")),
         "Could not unpack downloaded pack."},
        {"truncated", zip_answer(file_text(seeds / "truncated.zip")),
         "Could not open downloaded pack."},
        {"server error",
         {500, random_bytes(1u << 20), "application/zip"},
         "Pack download failed: HTTP 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.script("/download/pack", {c.answer});
        auto h = start_signed_in();
        Main& g = h->game();
        const std::size_t asked = downloads_asked();
        server.hold("/packs");
        g._ql_sync_library();
        ASSERT_TRUE(testing::run_until(*h, [&] { return g.ql_pending_request == "packs"; }));
        EXPECT_EQ(g.message_label->text, c.toast);
        EXPECT_TRUE(everything_below(user_.path() / "downloads").empty());
        EXPECT_FALSE(fs::exists(user_.path() / "server_packs/ocean"));
        server.release();
        ASSERT_TRUE(settle(*h));
        g._ql_sync_library();
        ASSERT_TRUE(settle(*h));
        EXPECT_EQ(downloads_asked(), asked + 1);
        EXPECT_TRUE(everything_below(user_.path() / "downloads").empty());
        h.reset();
        fs::remove_all(user_.path() / "downloads");
    }
}

// Entries whose sizes lie are skipped: the pack is installed without pictures, and a sync would
// find it still without them.
TEST_F(PackDownload, APackInstalledWithoutPicturesIsNotFetchedAgain) {
    const fs::path seeds = scratch_.path() / "seeds";
    ASSERT_TRUE(mb::test::make_seed_archives(seeds, 2));
    server.script("/download/pack", {zip_answer(file_text(seeds / "liars.zip"))});
    auto h = start_signed_in();
    Main& g = h->game();
    for (int sync = 0; sync < 2; ++sync) {
        g._ql_sync_library();
        ASSERT_TRUE(settle(*h));
    }
    EXPECT_EQ(downloads_asked(), 1u);
    EXPECT_TRUE(everything_below(user_.path() / "server_packs/ocean").empty());
}

// The limit comes from the settings file and counts the kept archives and unpacked packs
// together: a download over it is cut as it arrives, and an archive that would take the packs
// over it is refused before it is unpacked.
TEST_F(PackDownload, PacksStayWithinTheStorageLimit) {
    const std::string archive = zip_of({{"images/a.png", picture_ + random_bytes(1200u << 10)}});
    server.script("/download/pack", {zip_answer(archive)});
    const struct {
        const char* what;
        int limit_mib;
        std::size_t stored_before;  // bytes of another pack already installed
        const char* toast;
    } cases[] = {
        {"the archive alone is over", 1, 0, "Pack too large to download: Ocean"},
        {"archive and pack fit", 3, 0, "Downloaded pack: Ocean"},
        {"another pack takes the room the unpack needs", 3, 1u << 20,
         "Pack storage full (3 MiB): Ocean not installed."},
        {"another pack takes the room the archive needs", 3, 2u << 20,
         "Pack storage full (3 MiB): Ocean not installed."},
        {"the default leaves room", 0, 1u << 20, "Downloaded pack: Ocean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user_.path() / "downloads");
        fs::remove_all(user_.path() / "server_packs");
        fs::remove(user_.path() / "marbleton_settings.json");
        if (c.limit_mib > 0) {
            testing::write_text(user_.path() / "marbleton_settings.json",
                                "{\"pack_storage_mib\": " + std::to_string(c.limit_mib) + "}");
        }
        if (c.stored_before > 0) {
            testing::write_text(user_.path() / "server_packs/forest/big.bin",
                                std::string(c.stored_before, 'f'));
        }
        auto h = start_signed_in();
        Main& g = h->game();
        EXPECT_EQ(g.pack_storage_mib, c.limit_mib > 0 ? c.limit_mib : DEFAULT_PACK_STORAGE_MIB);
        server.hold("/packs");
        g._ql_sync_library();
        ASSERT_TRUE(testing::run_until(*h, [&] {
            return !g.ql_pending_request.empty() && g.ql_pending_request != "library" &&
                   g.ql_pending_request != "download_pack";
        }));
        EXPECT_EQ(g.message_label->text, c.toast) << g.ql_pending_request;
        const bool installed = std::string(c.toast).starts_with("Downloaded");
        EXPECT_EQ(fs::exists(user_.path() / "server_packs/ocean/images/a.png"), installed);
        EXPECT_EQ(everything_below(user_.path() / "downloads"),
                  installed ? std::vector<std::string>{"ocean.zip"} : std::vector<std::string>{});
        server.release();
        ASSERT_TRUE(settle(*h));
    }
}

}  // namespace
}  // namespace marbleton
