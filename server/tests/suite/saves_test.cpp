#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

json upload(const json& save) {
    return {{"app_slug", "marbleton"}, {"save", save}};
}

TEST_P(ServiceTest, SaveRoundTripAndNoSaveYet) {
    const std::string token = client().register_account("s@example.com");
    const Reply none = client().get("/save?app_slug=marbleton", token);
    ASSERT_EQ(none.status, 200);
    EXPECT_EQ(none.json["ok"], true);
    EXPECT_FALSE(none.json.contains("save"));

    const json save = {{"current_level", 3},
                       {"level", 3},
                       {"highest_level", 4},
                       {"difficulty", "hard"},
                       {"updated_at", "2026-01-02T03:04:05"},
                       {"active_pack_ids", {"default"}},
                       {"showroom_environment", "shelf"}};
    const Reply stored = client().post("/save", upload(save), token);
    ASSERT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(stored.json["ok"], true);
    const Reply loaded = client().get("/save?app_slug=marbleton", token);
    EXPECT_EQ(loaded.json["save"], save);
    EXPECT_FALSE(client().get("/save?app_slug=another-game", token).json.contains("save"));
    EXPECT_EQ(client().get("/save", token).status, 400);
    const std::string other = client().register_account("s2@example.com");
    EXPECT_FALSE(client().get("/save?app_slug=marbleton", other).json.contains("save"))
        << "another account's save";
    EXPECT_EQ(client().get("/save?app_slug=marbleton", "not-a-token").status, 401);
}

TEST_P(ServiceTest, UploadsMergeSoProgressIsNeverLost) {
    const std::string token = client().register_account("m@example.com");
    const json first = {{"current_level", 7},
                        {"highest_level", 9},
                        {"completed_level_ids", {1, 2, 3}},
                        {"completed_models", {"castle"}},
                        {"discovered_image_paths", {"a.png", "b.png"}},
                        {"saved_gallery_paths", {"a.png"}},
                        {"difficulty", "hard"},
                        {"only_in_first", true}};
    ASSERT_EQ(client().post("/save", upload(first), token).status, 200);
    // A fresh device starts at level 1 and uploads at once.
    const json fresh = {{"current_level", 1},
                        {"highest_level", 1},
                        {"completed_level_ids", {4, 1}},
                        {"completed_models", json::array()},
                        {"discovered_image_paths", {"c.png", "a.png"}},
                        {"saved_gallery_paths", "not a list"},
                        {"difficulty", "easy"}};
    ASSERT_EQ(client().post("/save", upload(fresh), token).status, 200);
    const json merged = client().get("/save?app_slug=marbleton", token).json["save"];
    const json expected = {{"current_level", 1},
                           {"highest_level", 9},
                           {"completed_level_ids", {1, 2, 3, 4}},
                           {"completed_models", {"castle"}},
                           {"discovered_image_paths", {"a.png", "b.png", "c.png"}},
                           {"saved_gallery_paths", {"a.png"}},
                           {"difficulty", "easy"}};
    EXPECT_EQ(merged, expected) << merged.dump();

    ASSERT_EQ(client().post("/save", upload({{"highest_level", 12}}), token).status, 200);
    EXPECT_EQ(client().get("/save?app_slug=marbleton", token).json["save"]["highest_level"], 12);
}

TEST_P(ServiceTest, LastTwentyVersionsAreKeptAndOneCanBeRestored) {
    const std::string token = client().register_account("v@example.com");
    for (int level = 1; level <= 25; ++level)
        ASSERT_EQ(client().post("/save", upload({{"current_level", level}}), token).status, 200);
    const Finished history =
        cli({"save", "history", "--email", "v@example.com", "--app", "marbleton"});
    ASSERT_EQ(history.exit_code, 0) << history.output;
    EXPECT_EQ(std::count(history.output.begin(), history.output.end(), '\n'), 20) << history.output;
    EXPECT_NE(history.output.find("current_level=25"), std::string::npos);
    EXPECT_EQ(history.output.find("current_level=5\n"), std::string::npos) << "version 5 is gone";

    EXPECT_NE(
        cli({"save", "restore", "--email", "v@example.com", "--app", "marbleton", "--version", "5"})
            .exit_code,
        0);
    const Finished restore = cli(
        {"save", "restore", "--email", "v@example.com", "--app", "marbleton", "--version", "10"});
    ASSERT_EQ(restore.exit_code, 0) << restore.output;
    const Reply loaded = client().get("/save?app_slug=marbleton", token);
    EXPECT_EQ(loaded.json["save"]["current_level"], 10);
    EXPECT_EQ(loaded.json["version"], 26);
}

TEST_P(ServiceTest, SaveUploadsNeedAnAppAndAnObject) {
    const std::string token = client().register_account("bad-save@example.com");
    for (const json& body : {json{{"save", json::object()}}, json{{"app_slug", "marbleton"}},
                             json{{"app_slug", ""}, {"save", json::object()}},
                             json{{"app_slug", "marbleton"}, {"save", json::array()}}}) {
        const Reply reply = client().post("/save", body, token);
        EXPECT_EQ(reply.status, 400) << body.dump();
        EXPECT_TRUE(reply.json["error"].is_string());
    }
}

}  // namespace
}  // namespace quillory::test
