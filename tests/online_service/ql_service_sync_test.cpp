// The game against the real Quillory service (quillory-server on 127.0.0.1, plain HTTP, a fresh
// SQLite database with the demo packs): a young player registers, the library sync downloads
// every free pack the account may use and lists the age-restricted one without it, the
// pictures reach the Packs screen, every save goes to the cloud, and a second game with a
// folder of its own signs in and loads that progress.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/tests/support/service.hpp"
#include "tests/online/online_game.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;
using testing::GameHarness;

constexpr const char* kEmail = "young@example.com";
constexpr const char* kPassword = "correct horse battery";

struct DemoPack {
    const char* slug;
    const char* title;
    std::size_t pictures;
};
constexpr DemoPack kFreePacks[] = {
    {"meadow-days", "Meadow Days", 3},
    {"winter-nights", "Winter Nights", 2},
    {"candy-and-dunes", "Candy and Dunes", 2},
};
constexpr const char* kAdultPack = "harbour-after-dark";

std::shared_ptr<mb::LineEdit> input(Main& g, const std::string& text, bool secret = false) {
    auto edit = g._ql_make_input("", secret);
    edit->set_text(text);
    return edit;
}

class ServiceSync : public ::testing::Test {
  protected:
    explicit ServiceSync(std::vector<std::string> extra_flags = {}) {
        // The token goes to the vault's sealed file in the test's folder, never to a keyring.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
        std::vector<std::string> flags = quillory::test::cheap_hash_flags();
        flags.push_back("--seed-demo-packs");
        flags.insert(flags.end(), extra_flags.begin(), extra_flags.end());
        service_ = std::make_unique<quillory::test::Service>(
            quillory::test::fresh_database_url(dir_, "game"), dir_ / "service.log", flags);
    }

    void register_player(GameHarness& h) {
        Main& g = h.game();
        g._ql_register_from_register_fields(
            input(g, "Young").get(), input(g, kEmail).get(), input(g, kPassword, true).get(),
            input(g, kPassword, true).get(), input(g, "2016-04-02").get());
        ASSERT_TRUE(testing::settle(h));
        ASSERT_FALSE(g.ql_token.empty()) << g.ql_last_status;
    }

    std::unique_ptr<GameHarness> start_game(const fs::path& user_dir) {
        testing::HarnessOptions options;
        options.user_dir = user_dir;
        options.ql_api_base =
            "http://127.0.0.1:" + std::to_string(service_->port()) + "/quillory/api/v1";
        auto h = std::make_unique<GameHarness>(options);
        EXPECT_TRUE(testing::settle(*h));
        return h;
    }

    std::string cloud_save_json(const std::string& token) const {
        const quillory::test::Client client(service_->port(), quillory::test::RouteForm::clean);
        return client.get("/save?app_slug=marbleton", token).json.value("save", mb::Json()).dump();
    }

    quillory::test::TempDir dir_;
    std::unique_ptr<quillory::test::Service> service_;
    testing::TempFolder first_user_;
    testing::TempFolder second_user_;
};

TEST_F(ServiceSync, FreePacksDownloadAndTheProgressFollowsThePlayer) {
    auto first = start_game(first_user_.path());
    Main& a = first->game();
    register_player(*first);
    if (HasFatalFailure()) return;

    for (const DemoPack& demo : kFreePacks) {
        SCOPED_TRACE(demo.slug);
        const ImagePack* pack = a._get_pack(demo.slug);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->image_paths.size(), demo.pictures);
        EXPECT_TRUE(pack->active);
        EXPECT_EQ(pack->title, demo.title);  // the catalogue's title, after the rescans
        EXPECT_TRUE(
            fs::exists(first_user_.path() / "downloads" / (std::string(demo.slug) + ".zip")));
    }
    // Listed by the catalogue, not downloaded for an account too young for it.
    ASSERT_NE(a._get_pack(kAdultPack), nullptr);
    EXPECT_TRUE(a._get_pack(kAdultPack)->image_paths.empty());
    EXPECT_FALSE(fs::exists(first_user_.path() / "server_packs" / kAdultPack));
    EXPECT_FALSE(fs::exists(first_user_.path() / "downloads" / (std::string(kAdultPack) + ".zip")));
    EXPECT_FALSE(a.background_image_paths.empty());
    EXPECT_EQ(a.current_level_image_path.rfind("user://server_packs/", 0), 0u)
        << a.current_level_image_path;

    first->press(first->find_button("Packs"));
    first->step_frame();
    std::vector<std::string> rows;
    for (const auto& row : a.content_menu_vbox->children()) {
        if (row->children().empty()) continue;
        if (const auto* label = dynamic_cast<const mb::Label*>(row->children()[0].get())) {
            rows.push_back(label->text);
        }
    }
    for (const DemoPack& demo : kFreePacks) {
        const std::string expected = std::string(demo.title) + "\n" +
                                     std::to_string(demo.pictures) + " images \u2022 Active";
        EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end()) << expected;
    }
    a._close_content_menu();

    // Every save while idle reaches the cloud: a finished level, then the next level's start.
    first->play_to_completion();
    ASSERT_TRUE(testing::settle(*first));
    EXPECT_NE(cloud_save_json(a.ql_token).find(R"("completed_level_ids":["1"])"),
              std::string::npos);
    a._on_next_pressed();
    ASSERT_TRUE(testing::settle(*first));
    EXPECT_EQ(a.ql_last_status, "Cloud save updated");
    const mb::Json cloud = mb::parse_json(cloud_save_json(a.ql_token)).value();
    EXPECT_EQ(cloud["current_level"], 2);
    EXPECT_EQ(cloud["highest_level"], 2);

    // A second game with its own folder signs in; its own saves merge into the cloud copy,
    // and "Load Save" brings the first game's progress.
    auto second = start_game(second_user_.path());
    Main& b = second->game();
    b._ql_login_from_fields(input(b, kEmail).get(), input(b, kPassword, true).get());
    ASSERT_TRUE(testing::settle(*second));
    ASSERT_FALSE(b.ql_token.empty()) << b.ql_last_status;
    EXPECT_EQ(b.highest_level, 1);
    for (const DemoPack& demo : kFreePacks) {
        ASSERT_NE(b._get_pack(demo.slug), nullptr);
        EXPECT_EQ(b._get_pack(demo.slug)->image_paths.size(), demo.pictures);
    }
    EXPECT_FALSE(fs::exists(second_user_.path() / "server_packs" / kAdultPack));
    b._ql_download_cloud_save();
    ASSERT_TRUE(testing::settle(*second));
    EXPECT_EQ(b.highest_level, 2);
    EXPECT_EQ(b.completed_level_ids, SavedList{"1"});
    EXPECT_EQ(b.discovered_image_paths, a.discovered_image_paths);
    EXPECT_EQ(b.completed_models, a.completed_models);
    EXPECT_EQ(b.ql_last_status, "Cloud save updated");  // the loaded state went straight back
}

// Signing out and in again through the service, then a session revoked at the service (as an
// operator or another device's sign-out would): the next request signs the player out.
TEST_F(ServiceSync, SignOutSignInAndARevokedSession) {
    auto game = start_game(first_user_.path());
    Main& g = game->game();
    register_player(*game);
    if (HasFatalFailure()) return;

    g._ql_logout();
    ASSERT_TRUE(testing::settle(*game));
    EXPECT_TRUE(g.ql_token.empty());
    EXPECT_EQ(g.message_label->text, "Logged out.");
    g._ql_login_from_fields(input(g, kEmail).get(), input(g, kPassword, true).get());
    ASSERT_TRUE(testing::settle(*game));
    ASSERT_FALSE(g.ql_token.empty()) << g.ql_last_status;
    EXPECT_EQ(g.ql_display_name, "Young");

    const quillory::test::Client client(service_->port(), quillory::test::RouteForm::clean);
    EXPECT_EQ(client.post("/auth/logout", mb::Json::object(), g.ql_token).status, 200);
    g._ql_sync_library();
    ASSERT_TRUE(testing::settle(*game));
    EXPECT_TRUE(g.ql_token.empty());
    EXPECT_EQ(g.ql_last_http_code, 401);
    EXPECT_EQ(g.ql_last_status, "Logged out; local mode");
    EXPECT_EQ(g.message_label->text, "Logged out; local mode");
}

// A host that serves only "index.php?route=": the start-up check switches to query routes once,
// the switch outlives a restart, and the whole account flow then goes that way.
class QueryOnlyService : public ServiceSync {
  protected:
    QueryOnlyService() : ServiceSync({"--query-routes-only"}) {}
};

TEST_F(QueryOnlyService, TheGameSwitchesToQueryRoutesAndStaysThere) {
    {
        auto game = start_game(first_user_.path());
        Main& g = game->game();
        EXPECT_TRUE(g.ql_use_query_routes);
        EXPECT_EQ(g.ql_last_status, "Connected to Quillory (index.php fallback)");
        EXPECT_NE(g.ql_last_url.find("/index.php?route=%2Fhealth"), std::string::npos);
    }
    auto game = start_game(first_user_.path());
    Main& g = game->game();
    EXPECT_TRUE(g.ql_use_query_routes);
    EXPECT_EQ(g.ql_last_status, "Connected to Quillory (index.php fallback)");
    register_player(*game);
    if (HasFatalFailure()) return;
    EXPECT_NE(g._get_pack(kFreePacks[0].slug), nullptr);
    EXPECT_EQ(g._get_pack(kFreePacks[0].slug)->image_paths.size(), kFreePacks[0].pictures);
}

}  // namespace
}  // namespace marbleton
