// The cloud save against a scripted service on 127.0.0.1: the payload's keys, the upload after
// a save (only signed in and idle, only after a write that worked), and a downloaded save
// applied by the save file's own rules: the file written, the packs scanned again, the level
// started again, and the loaded state sent straight back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "persist/progress_lists.hpp"
#include "platform/io/files.hpp"
#include "tests/online/online_game.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;
using mb::Json;
using testing::GameHarness;
using testing::QlAnswer;
using testing::settle;

constexpr const char* kUpload = "POST /save";
constexpr const char* kDownload = "GET /save?app_slug=marbleton";

class CloudSave : public testing::QlOnlineTest {
  protected:
    CloudSave() {
        for (const char* route : {"/me/library", "/packs", "/save"})
            server.script(route, {QlAnswer{}});
    }

    std::unique_ptr<GameHarness> start(bool signed_in) {
        auto h = start_game(server.base(), user_.path());
        if (signed_in) h->game().ql_token = "token-of-the-test";
        forget_requests();
        return h;
    }

    Json saved_file() const {
        return mb::load_json_file(user_.path() / "marbleton_save.json").value_or(Json());
    }

    void forget_requests() { seen_before_ = server.seen().size(); }
    std::vector<std::string> lines() const { return testing::request_lines(server, seen_before_); }
    // The body of the last upload the service received.
    Json last_upload() const {
        const auto seen = server.seen();
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->method == "POST" && it->route == "/save") {
                return mb::parse_json(it->body).value_or(Json());
            }
        }
        return Json();
    }

    // An answer as the channel hands it over: read on background work, then taken over by a
    // frame.
    static void apply(GameHarness& h, const std::string& answer) {
        h.game()._ql_apply_cloud_save(mb::parse_json(answer).value());
        ASSERT_TRUE(testing::run_until(h, [&h] { return !h.platform().background().busy(); }));
    }

    // Progress in the middle of play, on settings that are not the defaults.
    static void set_progress(Main& g, int level, int highest) {
        g.current_level = level;
        g.highest_level = highest;
        g.difficulty = "hard";
        g.showroom_environment = "museum";
    }

    testing::TempFolder user_;
    std::size_t seen_before_ = 0;
};

TEST_F(CloudSave, ThePayloadHoldsTheSaveFileKeysAndTwoMore) {
    auto h = start(false);
    Main& g = h->game();
    set_progress(g, 7, 9);
    g.completed_level_ids = {"1", "2"};
    g.completed_models = {"castle", 5};
    g.discovered_image_paths = {"res://image_packs/default/sky.png"};
    g.saved_gallery_paths = {"res://image_packs/default/sky.png", true};
    g.level_penalty = 30;
    g._save_progress();
    g.save_writes.finish();

    const Json payload = g._ql_build_save_payload();
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "active_pack_ids", "completed_level_ids", "completed_models", "current_level",
                  "difficulty", "discovered_image_paths", "highest_level", "level", "level_penalty",
                  "saved_gallery_paths", "showroom_environment", "updated_at"}));
    const Json file = saved_file();
    ASSERT_EQ(file.size(), 10u);
    for (const auto& [key, value] : file.items()) EXPECT_EQ(payload[key], value) << key;
    EXPECT_EQ(payload["level"], 7);
    EXPECT_EQ(payload["active_pack_ids"], Json::array({"default"}));
    EXPECT_EQ(payload["updated_at"], h->platform().clock().local_datetime());
    EXPECT_TRUE(std::regex_match(payload["updated_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
}

TEST_F(CloudSave, ASaveUploadsOnlyWhenSignedInIdleAndWritten) {
    auto h = start(true);
    Main& g = h->game();
    g.ql_token.clear();
    g._save_progress();
    g.save_writes.finish();
    EXPECT_TRUE(g.ql_pending_request.empty());

    // The file is written off the frame; the upload starts once it is on disk.
    g.ql_token = "token-of-the-test";
    g.current_level = 5;
    g._save_progress();
    EXPECT_EQ(g.ql_pending_request, "save_post");  // held while the file is written
    EXPECT_TRUE(lines().empty());
    g.save_writes.finish();
    EXPECT_EQ(saved_file()["current_level"], 5);
    EXPECT_EQ(g.ql_pending_request, "save_post");
    ASSERT_TRUE(settle(*h));
    ASSERT_EQ(lines(), std::vector<std::string>{kUpload});
    const Json body = last_upload();
    EXPECT_EQ(body["app_slug"], "marbleton");
    EXPECT_EQ(body["save"]["current_level"], 5);
    EXPECT_EQ(server.seen().back().body, mb::to_compact_text(body));  // compact, keys sorted
    EXPECT_EQ(g.ql_last_status, "Cloud save updated");
    EXPECT_EQ(g.message_label->text, "Cloud save updated");

    // While the library request holds the slot, a save is written but not uploaded.
    forget_requests();
    g._ql_sync_library();
    g.current_level = 6;
    g._save_progress();
    g.save_writes.finish();
    EXPECT_EQ(g.ql_pending_request, "library");
    EXPECT_EQ(saved_file()["current_level"], 6);
    g._ql_upload_cloud_save();  // nothing happens, nothing is shown
    EXPECT_EQ(g.ql_pending_request, "library");
    EXPECT_EQ(g.message_label->text, "Cloud save updated");
    ASSERT_TRUE(settle(*h));
    // The one upload is the catalogue's save.
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"GET /me/library", "GET /packs?app=marbleton", kUpload}));

    // A write that fails starts no upload.
    fs::remove(user_.path() / "marbleton_save.json");
    fs::create_directory(user_.path() / "marbleton_save.json");
    g._save_progress();
    g.save_writes.finish();
    EXPECT_TRUE(g.ql_pending_request.empty());
}

TEST_F(CloudSave, ALoadedSaveIsReadByTheSaveFileRules) {
    using Check = std::function<void(const Main&)>;
    const struct {
        const char* what;
        const char* answer;
        Check check;
    } cases[] = {
        {"level only", R"({"save":{"level":4}})",
         [](const Main& g) {
             EXPECT_EQ(g.current_level, 4);
             EXPECT_EQ(g.highest_level, 4);
             EXPECT_EQ(g.difficulty, "hard");  // missing members keep their fields
             EXPECT_EQ(g.completed_level_ids, (SavedList{"1"}));
         }},
        {"levels held to their limits", R"({"save":{"current_level":0,"level":9}})",
         [](const Main& g) {
             EXPECT_EQ(g.current_level, 1);
             EXPECT_EQ(g.highest_level, 1);
         }},
        {"highest below current", R"({"save":{"current_level":5.9,"highest_level":2}})",
         [](const Main& g) {
             EXPECT_EQ(g.current_level, 5);
             EXPECT_EQ(g.highest_level, 5);
         }},
        {"far levels", R"({"save":{"current_level":"7","highest_level":1e300}})",
         [](const Main& g) {
             EXPECT_EQ(g.current_level, 7);
             EXPECT_EQ(g.highest_level, MAX_LEVEL);
         }},
        {"unknown ids", R"({"save":{"difficulty":"Hard","showroom_environment":"attic"}})",
         [](const Main& g) {
             EXPECT_EQ(g.difficulty, "medium");
             EXPECT_EQ(g.showroom_environment, "shelf");
             EXPECT_EQ(g.current_level, 3);
             EXPECT_EQ(g.highest_level, 3);  // a missing highest level is the current one
         }},
        {"known ids", R"({"save":{"difficulty":"expert","showroom_environment":"playroom"}})",
         [](const Main& g) {
             EXPECT_EQ(g.difficulty, "expert");
             EXPECT_EQ(g.showroom_environment, "playroom");
         }},
        {"lists", R"({"save":{"discovered_image_paths":"x","saved_gallery_paths":[1,"a"],
                              "completed_models":["m1"],"completed_level_ids":[3,"04",3,0,"x",2.5]}})",
         [](const Main& g) {
             EXPECT_TRUE(g.discovered_image_paths.empty());
             EXPECT_EQ(g.saved_gallery_paths, (SavedList{1, "a"}));
             EXPECT_EQ(g.completed_models, SavedList{"m1"});
             // As received, unlike the save file's reader; read as whole numbers.
             EXPECT_EQ(g.completed_level_ids, (SavedList{3, "04", 3, 0, "x", 2.5}));
             for (int level : {2, 3, 4}) EXPECT_TRUE(g._is_level_completed(level)) << level;
             for (int level : {0, 1, 5}) EXPECT_FALSE(g._is_level_completed(level)) << level;
         }},
        {"pack ids", R"({"save":{"active_pack_ids":[" Starter Ocean ","x",7,"X"]}})",
         [](const Main& g) {
             EXPECT_EQ(g.saved_active_pack_ids,
                       (std::vector<std::string>{"starter-ocean", "x", "7"}));
             EXPECT_EQ(g._current_active_pack_ids(), std::vector<std::string>{"starter-ocean"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = start(false);
        Main& g = h->game();
        set_progress(g, 3, 6);
        g.completed_level_ids = {"1"};
        g.discovered_image_paths = {"d"};
        g._place_brick_at_ghost(g._next_unplaced_ghost(), true);
        // A pack that arrived since the last scan is found by the scan after the load.
        testing::write_picture(user_.path() / "server_packs/starter-ocean/p.png");

        apply(*h, c.answer);
        c.check(g);
        EXPECT_EQ(g.message_label->text, "Cloud save loaded.");
        EXPECT_EQ(saved_file()["current_level"], g.current_level);
        EXPECT_EQ(saved_file()["difficulty"], g.difficulty);
        EXPECT_NE(g._get_pack("starter-ocean"), nullptr);
        EXPECT_EQ(g._placed_count(), 0);            // the level started again
        EXPECT_TRUE(g.ql_pending_request.empty());  // signed out: no upload
        fs::remove_all(user_.path() / "server_packs");
    }
}

TEST_F(CloudSave, AnAnswerWithoutASaveChangesNothing) {
    for (const char* answer :
         {R"({"ok":true})", R"({"save":[]})", R"({"save":"x"})", R"({"save":null})"}) {
        SCOPED_TRACE(answer);
        auto h = start(true);
        Main& g = h->game();
        g.current_level = 3;
        const std::string before = mb::read_file_text(user_.path() / "marbleton_save.json").value();
        apply(*h, answer);
        EXPECT_EQ(g.message_label->text, "No cloud save yet.");
        EXPECT_EQ(g.current_level, 3);
        EXPECT_EQ(mb::read_file_text(user_.path() / "marbleton_save.json").value(), before);
        EXPECT_TRUE(g.ql_pending_request.empty());
    }
}

TEST_F(CloudSave, LoadSaveAsksTheServiceAndSendsTheLoadedStateBack) {
    auto h = start(true);
    Main& g = h->game();
    g.ql_token.clear();
    g._ql_download_cloud_save();
    EXPECT_EQ(g.message_label->text, "Log in first to load cloud save.");
    EXPECT_TRUE(g.ql_pending_request.empty());

    g.ql_token = "token-of-the-test";
    g._ql_sync_library();
    g._ql_download_cloud_save();
    EXPECT_EQ(g.message_label->text, "Server request already running: library");
    ASSERT_TRUE(settle(*h));

    // GET and POST share the route: the load's answer, then the upload's.
    // The loaded save names a pack that has arrived since the last scan.
    testing::write_picture(user_.path() / "server_packs/starter-ocean/p.png");
    server.script("/save", {{200, R"({"ok":true,"save":{"current_level":4,"difficulty":"easy",
                                      "active_pack_ids":["starter-ocean"],
                                      "completed_level_ids":[3,"04"]}})"},
                            QlAnswer{}});
    forget_requests();
    g._ql_download_cloud_save();
    EXPECT_EQ(g.ql_pending_request, "save_get");
    ASSERT_TRUE(testing::run_until(*h, [&] { return g.ql_pending_request == "save_post"; }));
    EXPECT_EQ(g.current_level, 4);
    EXPECT_EQ(g.difficulty, "easy");
    EXPECT_EQ(g.message_label->text, "Cloud save loaded.");
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(lines(), (std::vector<std::string>{kDownload, kUpload}));
    EXPECT_EQ(last_upload()["save"]["current_level"], 4);
    EXPECT_EQ(last_upload()["save"]["difficulty"], "easy");
    // The upload sends the packs of the loaded save, found by the scan before it.
    EXPECT_EQ(last_upload()["save"]["active_pack_ids"], Json::array({"starter-ocean"}));
    EXPECT_EQ(last_upload()["save"]["completed_level_ids"], Json::parse(R"([3,"04"])"));
    EXPECT_EQ(g.ql_last_status, "Cloud save updated");
}

TEST_F(CloudSave, ABloatedSaveIsReadOffTheFrameAndItsListsCut) {
    Json levels = Json::array();
    for (int i = 0; i < 100'000; ++i) levels.push_back(i % 2 ? Json("x") : Json(2'000'000 + i));
    for (int level = 1; level <= 15; ++level) levels.push_back(std::to_string(level));
    Json packs = Json::array();
    for (int i = 0; i < 40'000; ++i) packs.push_back("pack-" + std::to_string(i));
    Json answer = {{"save",
                    {{"current_level", 16},
                     {"completed_level_ids", levels},
                     {"active_pack_ids", packs},
                     {"completed_models", Json::array({"castle"})}}}};
    auto h = start(false);
    Main& g = h->game();
    set_progress(g, 3, 6);

    g._ql_apply_cloud_save(std::move(answer));
    // Nothing is taken over before a frame runs the finished check; frames go on meanwhile.
    EXPECT_TRUE(h->platform().background().busy());
    EXPECT_EQ(g.current_level, 3);
    EXPECT_TRUE(g.completed_level_ids.empty());
    ASSERT_TRUE(testing::run_until(*h, [&] { return !h->platform().background().busy(); }));

    EXPECT_EQ(g.current_level, 16);
    ASSERT_EQ(g.completed_level_ids.size(), MAX_SAVED_LEVEL_IDS);
    EXPECT_EQ(g.completed_level_ids.front(), "1");  // the levels it can have reached first
    for (int level = 1; level <= 15; ++level) EXPECT_TRUE(g._is_level_completed(level)) << level;
    ASSERT_EQ(g.saved_active_pack_ids.size(), MAX_SAVED_PACK_IDS);
    EXPECT_EQ(g.saved_active_pack_ids.back(), "pack-" + std::to_string(MAX_SAVED_PACK_IDS - 1));
    EXPECT_EQ(g.completed_models, SavedList{"castle"});
    EXPECT_EQ(g.message_label->text, "Cloud save loaded. Lists past their limits were cut.");
    // The file holds the lists as cut, so the next start reads no more than that.
    EXPECT_EQ(saved_file()["completed_level_ids"].size(), MAX_SAVED_LEVEL_IDS);
}

// Load Save pressed, then the level played while the answer is on its way: the play is kept
// whatever the save holds, and sent with the loaded state. With nothing played meanwhile the
// load replaces the progress, as asked.
TEST_F(CloudSave, ASlowLoadKeepsThePlayMadeWhileWaiting) {
    const struct {
        const char* what;
        const char* save;
        bool played;
        int highest;
    } cases[] = {
        {"an older save", R"({"current_level":1,"highest_level":1,"completed_level_ids":[],
                              "completed_models":[],"discovered_image_paths":[]})",
         true, 4},
        {"a hostile save", R"({"current_level":-4,"highest_level":"x","completed_level_ids":"1",
                               "completed_models":{"a":1},"discovered_image_paths":7,
                               "saved_gallery_paths":null,"difficulty":5})",
         true, 4},
        {"a newer save", R"({"current_level":9,"highest_level":12,"completed_level_ids":[5,"7"],
                             "completed_models":["tower"]})",
         true, 12},
        {"an older save, nothing played", R"({"current_level":1,"highest_level":1,
                                              "completed_level_ids":[]})",
         false, 1},
    };
    // A level picture to discover.
    testing::write_picture(user_.path() / "server_packs/sea/p.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(user_.path() / "marbleton_save.json");
        server.script("/save",
                      {{200, std::string(R"({"ok":true,"save":)") + c.save + "}"}, QlAnswer{}});
        auto h = start(true);
        Main& g = h->game();
        g.highest_level = 4;
        server.hold("/save");
        g._ql_download_cloud_save();
        if (c.played) h->play_to_completion();
        const SavedList completed = g.completed_level_ids;
        const SavedList models = g.completed_models;
        const SavedList discovered = g.discovered_image_paths;
        EXPECT_EQ(g.ql_pending_request, "save_get");  // the completion's save was not sent
        server.release();
        ASSERT_TRUE(settle(*h));

        EXPECT_EQ(lines(), (std::vector<std::string>{kDownload, kUpload}));
        EXPECT_EQ(g.ql_last_status, "Cloud save updated");
        EXPECT_EQ(g.highest_level, c.highest);
        const Json sent = last_upload()["save"];
        EXPECT_EQ(sent["highest_level"], c.highest);
        if (!c.played) {
            EXPECT_TRUE(g.completed_level_ids.empty());
            continue;
        }
        EXPECT_TRUE(g._is_level_completed(1));
        using Kept = std::pair<const SavedList*, const char*>;
        for (const auto& [kept, field] :
             {Kept{&completed, "completed_level_ids"}, Kept{&models, "completed_models"},
              Kept{&discovered, "discovered_image_paths"}}) {
            ASSERT_FALSE(kept->empty()) << field;
            for (const Json& entry : *kept) {
                EXPECT_NE(std::find(sent[field].begin(), sent[field].end(), entry),
                          sent[field].end())
                    << field << " " << entry;
            }
        }
    }
}

// Signed in at start with an older cloud save on the service: it is never fetched unasked.
TEST_F(CloudSave, AStartNeverFetchesTheCloudSave) {
    server.script("/save", {{200, R"({"ok":true,"save":{"current_level":1,"highest_level":1}})"}});
    {
        auto h = start(true);
        h->game().highest_level = 5;
        h->game()._save_ql_account();
        h->game()._save_progress();
        ASSERT_TRUE(settle(*h));
    }
    forget_requests();
    auto h = start_game(server.base(), user_.path());
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(h->game().ql_token, "token-of-the-test");
    EXPECT_EQ(h->game().highest_level, 5);
    for (const std::string& line : lines()) EXPECT_NE(line, kDownload);
}

}  // namespace
}  // namespace marbleton
