// The account's library and the game's catalogue against a scripted service on 127.0.0.1: which
// entries are applied and how, the download queue's order and its one-entry-per-slug rule, and
// the catalogue that follows every library sync once the slot is free.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/files.hpp"
#include "tests/online/online_game.hpp"
#include "tests/platform_io/zip_test_archives.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;
using testing::GameHarness;
using testing::QlAnswer;
using testing::settle;

constexpr const char* kCatalogue = "GET /packs?app=marbleton";
constexpr const char* kUpload = "POST /save";

std::string download_of(const std::string& slug) {
    return "GET /download/pack?slug=" + slug;
}

class PackSync : public testing::QlOnlineTest {
  protected:
    PackSync() {
        for (const char* route : {"/me/library", "/packs", "/save"})
            server.script(route, {QlAnswer{}});
    }

    // Signed in, against the scripted service, with downloaded packs already in the folder.
    std::unique_ptr<GameHarness> start_signed_in(
        const std::vector<std::string>& with_pictures = {}) {
        for (const std::string& slug : with_pictures) {
            testing::write_picture(user_.path() / "server_packs" / slug / "p.png");
        }
        auto h = start_game(server.base(), user_.path());
        h->game().ql_token = "token-of-the-test";
        forget_requests();
        return h;
    }

    // Real archives of one picture each, answered to the downloads in this order.
    void serve_packs(const std::vector<std::string>& slugs) {
        testing::write_picture(scratch_.path() / "p.png");
        const auto picture = mb::read_file_bytes(scratch_.path() / "p.png").value();
        std::vector<QlAnswer> answers;
        for (const std::string& slug : slugs) {
            const fs::path file = scratch_.path() / (slug + ".zip");
            EXPECT_TRUE(mb::test::write_zip(
                file, {{"images/" + slug + ".png", std::string(picture.begin(), picture.end())}}));
            const auto bytes = mb::read_file_bytes(file).value();
            answers.push_back({200, std::string(bytes.begin(), bytes.end()), "application/zip"});
        }
        server.script("/download/pack", answers);
    }

    void forget_requests() { seen_before_ = server.seen().size(); }
    std::vector<std::string> lines() const { return testing::request_lines(server, seen_before_); }

    testing::TempFolder user_;
    testing::TempFolder scratch_;
    std::size_t seen_before_ = 0;
};

TEST_F(PackSync, LibraryEntriesAreAppliedByTheirRules) {
    auto h = start_signed_in({"ocean", "starter-ocean", "forest", "named", "kids"});
    Main& g = h->game();
    g._ql_apply_library(mb::parse_json(R"({"ok":true,"owned_packs":[
        42, "ocean", null, [],
        {"slug":"ocean","title":"The Ocean"},
        {"slug":" Starter Ocean "},
        {"slug":"Forest","title":7},
        {"slug":"adult","age_allowed":false,"title":"Adult"},
        {"slug":"kids","age_allowed":"no"},
        {"slug":"a/b"}, {"slug":"../up"}, {"slug":"a\\b"}, {"slug":".."}, {"slug":".hidden"},
        {"slug":""}, {"slug":"   "}, {"title":"No Slug"}, {"slug":17}
    ]})")
                            .value());

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ocean", "The Ocean"}, {"starter-ocean", "Starter Ocean"},
        {"forest", "Forest"},   {"named", "Named"},
        {"kids", "Kids"},
    };
    for (const auto& [id, title] : expected) {
        SCOPED_TRACE(id);
        const ImagePack* pack = g._get_pack(id);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->title, title);
        EXPECT_EQ(pack->image_paths.size(), 1u);
    }
    EXPECT_EQ(g.image_packs.size(), 6u);  // default and the five
    EXPECT_EQ(g._get_pack("adult"), nullptr);
    // No list was saved: only default-on ids stay active.
    EXPECT_TRUE(g._get_pack("starter-ocean")->active);
    EXPECT_FALSE(g._get_pack("ocean")->active);
    EXPECT_TRUE(g.ql_download_queue.empty());
    EXPECT_EQ(g.ql_last_status, "Library synced");
    EXPECT_EQ(g.message_label->text, "Quillory library synced.");
    // The upload of the save took the slot; the catalogue follows it.
    EXPECT_EQ(g.ql_pending_request, "save_post");
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(lines(), (std::vector<std::string>{kUpload, kCatalogue, kUpload}));
    EXPECT_TRUE(fs::exists(user_.path() / "marbleton_save.json"));
}

TEST_F(PackSync, ALibraryWithoutPacksSavesNothingAndAsksForTheCatalogue) {
    for (const char* answer : {R"({"ok":true})", R"({"ok":true,"owned_packs":{"slug":"x"}})",
                               R"({"ok":true,"owned_packs":[]})"}) {
        SCOPED_TRACE(answer);
        auto h = start_signed_in();
        Main& g = h->game();
        fs::remove(user_.path() / "marbleton_save.json");
        g._ql_apply_library(mb::parse_json(answer).value());
        EXPECT_FALSE(fs::exists(user_.path() / "marbleton_save.json"));
        EXPECT_EQ(g.message_label->text, "Quillory library synced.");
        EXPECT_EQ(g.ql_pending_request, "packs");
        ASSERT_TRUE(settle(*h));
        EXPECT_EQ(lines(), (std::vector<std::string>{kCatalogue, kUpload}));
    }
}

// Downloads go one at a time in the order the packs were named, each slug once, each followed
// by the upload that its installation's save starts; the catalogue comes last.
TEST_F(PackSync, DownloadsQueueInOrderOnceEachAndTheCatalogueFollows) {
    serve_packs({"alpha", "beta", "gamma"});
    auto h = start_signed_in({"kept"});
    Main& g = h->game();
    g._ql_apply_library(mb::parse_json(R"({"owned_packs":[
        {"slug":"alpha"}, {"slug":"beta"}, {"slug":"Alpha"}, {"slug":"kept"}, {"slug":"gamma"}
    ]})")
                            .value());
    EXPECT_EQ(g.ql_pending_request, "download_pack");
    EXPECT_EQ(g.ql_pending_pack_slug, "alpha");
    EXPECT_EQ(g.ql_download_queue, (std::vector<std::string>{"beta", "gamma"}));
    EXPECT_EQ(g.message_label->text, "Quillory library synced.");  // not refused as busy
    EXPECT_TRUE(g.ql_catalog_wanted);
    g._ql_queue_pack_download("beta");
    g._ql_queue_pack_download("");
    EXPECT_EQ(g.ql_download_queue, (std::vector<std::string>{"beta", "gamma"}));

    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{download_of("alpha"), kUpload, download_of("beta"), kUpload,
                                        download_of("gamma"), kUpload, kCatalogue, kUpload}));
    for (const char* slug : {"alpha", "beta", "gamma"}) {
        SCOPED_TRACE(slug);
        ASSERT_NE(g._get_pack(slug), nullptr);
        EXPECT_EQ(g._get_pack(slug)->image_paths.size(), 1u);
        EXPECT_TRUE(g._get_pack(slug)->active);
    }
    EXPECT_EQ(g.saved_active_pack_ids, (std::vector<std::string>{"alpha", "beta", "gamma"}));

    // A second sync downloads nothing again.
    forget_requests();
    g._ql_apply_library(mb::parse_json(R"({"owned_packs":[{"slug":"alpha"}]})").value());
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(lines(), (std::vector<std::string>{kUpload, kCatalogue, kUpload}));
}

TEST_F(PackSync, DownloadsWaitForATokenAndTheCatalogueForTheQueue) {
    auto h = start_signed_in();
    Main& g = h->game();
    g.ql_token.clear();
    g._ql_sync_library();
    EXPECT_EQ(g.message_label->text, "Log in to Quillory first to sync your packs.");
    EXPECT_TRUE(g.ql_pending_request.empty());

    g._ql_queue_pack_download("alpha");
    EXPECT_TRUE(g.ql_pending_request.empty());
    EXPECT_EQ(g.ql_download_queue, std::vector<std::string>{"alpha"});
    serve_packs({"alpha"});
    g.ql_token = "token-of-the-test";
    g._ql_sync_library();
    EXPECT_EQ(g.ql_pending_request, "library");
    ASSERT_TRUE(settle(*h));
    // The library applied nothing, so the slot was free for the catalogue at once.
    EXPECT_EQ(lines(), (std::vector<std::string>{"GET /me/library", kCatalogue, kUpload,
                                                 download_of("alpha"), kUpload}));
    const auto seen = server.seen();
    for (std::size_t i = seen_before_; i < seen.size(); ++i) {
        const auto authorization = seen[i].headers.find("Authorization");
        ASSERT_NE(authorization, seen[i].headers.end()) << seen[i].target;
        EXPECT_EQ(authorization->second, "Bearer token-of-the-test") << seen[i].target;
    }
}

TEST_F(PackSync, CatalogueEntriesAreAppliedByTheirRules) {
    serve_packs({"fresh"});
    auto h = start_signed_in({"known", "starter-sea"});
    Main& g = h->game();
    g._get_pack("known")->title = "Known Before";
    g._ql_apply_pack_catalog(mb::parse_json(R"({"packs":[
        "x", {"slug":"known"},
        {"slug":"Starter Sea","title":"Sea Side"},
        {"slug":"adult","title":"Grown Ups","age_allowed":false},
        {"slug":"fresh"},
        {"slug":"a/b","title":"Bad"}, {"slug":"x..y"}
    ]})")
                                 .value());
    EXPECT_EQ(g._get_pack("known")->title, "Known Before");
    EXPECT_EQ(g._get_pack("starter-sea")->title, "Sea Side");
    EXPECT_TRUE(g._get_pack("starter-sea")->active);
    EXPECT_FALSE(g._get_pack("known")->active);
    // Listed with its title, but neither switched by the sync nor downloaded.
    ASSERT_NE(g._get_pack("adult"), nullptr);
    EXPECT_EQ(g._get_pack("adult")->title, "Grown Ups");
    EXPECT_EQ(g._get_pack("adult")->folder, "user://server_packs/adult");
    EXPECT_EQ(g._get_pack("x..y"), nullptr);
    EXPECT_EQ(g.image_packs.size(), 5u);
    EXPECT_EQ(g.ql_pending_pack_slug, "fresh");
    EXPECT_TRUE(g.ql_download_queue.empty());
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(lines(), (std::vector<std::string>{download_of("fresh"), kUpload}));
    EXPECT_EQ(g.message_label->text, "Cloud save updated");
}

// A library of 2,000 packs is applied over several frames, whole and in the order listed; the
// slot stays with it, so its downloads and the catalogue wait until the last entry is in.
TEST_F(PackSync, ALongLibraryIsAppliedOverFramesWholeAndInOrder) {
    constexpr int kPacks = 2000;
    std::string body = R"({"ok":true,"owned_packs":[)";
    std::vector<std::string> slugs;
    for (int i = 0; i < kPacks; ++i) {
        slugs.push_back("pack-" + std::to_string(i));
        body += (i ? "," : "") + std::string(R"({"slug":")") + slugs.back() + R"("})";
    }
    server.script("/me/library", {QlAnswer{200, body + "]}"}});
    server.hold("/download/pack");
    auto h = start_signed_in({"pack-7"});
    Main& g = h->game();
    g._ql_sync_library();
    ASSERT_TRUE(testing::run_until(
        *h, [&g] { return g.ql_pack_list_work.has_value(); }, std::chrono::seconds(20)));
    const std::uint64_t first_frame = g.platform().frame_count();
    EXPECT_EQ(g.ql_pending_request, "library");
    g._ql_queue_pack_download("queued-meanwhile");
    EXPECT_EQ(g.ql_pending_request, "library");  // queued, not started
    ASSERT_TRUE(testing::run_until(
        *h, [&g] { return !g.ql_pack_list_work; }, std::chrono::seconds(20)));
    EXPECT_GT(g.platform().frame_count() - first_frame, 1u);

    // The pack with pictures was registered at start; the others follow in the library's order.
    std::vector<std::string> registered;
    for (const ImagePack& pack : g.image_packs) {
        if (pack.id.starts_with("pack-")) registered.push_back(pack.id);
    }
    std::vector<std::string> expected = slugs;
    expected.erase(expected.begin() + 7);
    expected.insert(expected.begin(), "pack-7");
    EXPECT_EQ(registered, expected);
    // The first pack without pictures is on its way, every other one queued behind it in order,
    // with the download queued during the apply among them once.
    EXPECT_EQ(g.ql_pending_request, "download_pack");
    EXPECT_EQ(g.ql_pending_pack_slug, "pack-0");
    std::vector<std::string> queued = g.ql_download_queue;
    EXPECT_EQ(std::erase(queued, "queued-meanwhile"), 1u);
    expected.erase(expected.begin(), expected.begin() + 2);  // pack-7 and pack-0
    EXPECT_EQ(queued, expected);
    EXPECT_TRUE(g.ql_catalog_wanted);
    EXPECT_EQ(g.message_label->text, "Quillory library synced.");
    EXPECT_EQ(lines(), (std::vector<std::string>{"GET /me/library", download_of("pack-0")}));
    server.release();
}

}  // namespace
}  // namespace marbleton
