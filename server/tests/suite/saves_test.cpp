/*
 * Pins down what /save stores and gives back: a plain round trip, the merge of a later upload into
 * the stored save, the choice between two devices' positions, and the keeping and restoring of old
 * versions. Bodies go out through the fixture's client() and the result is read back with GET; the
 * version test also runs the command line on the same database. Within a test the uploads build on
 * each other, so their order is part of what is tested.
 */
#include <algorithm>
#include <vector>

#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// The slug is fixed, so uploads by one account meet in the same stored save.
json upload(const json& save) {
    return {{"app_slug", "marbleton"}, {"save", save}};
}

// Having no save yet is not an error: the answer is 200 with ok set and the save member left out.
// A request without an app_slug gets 400, and an unknown token 401.
TEST_P(ServiceTest, SaveRoundTripAndNoSaveYet) {
    const std::string token = client().register_account("s@example.com");
    const Reply none = client().get("/save?app_slug=marbleton", token);
    ASSERT_EQ(none.status, 200);
    EXPECT_EQ(none.json["ok"], true);
    EXPECT_FALSE(none.json.contains("save"));

    // A first upload has nothing to merge with and must come back member for member. Objects are
    // compared by content, so the order of members plays no part.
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
    // Saves are kept apart by app as well as by account: neither another slug nor another account
    // sees this one.
    EXPECT_FALSE(client().get("/save?app_slug=another-game", token).json.contains("save"));
    EXPECT_EQ(client().get("/save", token).status, 400);
    const std::string other = client().register_account("s2@example.com");
    EXPECT_FALSE(client().get("/save?app_slug=marbleton", other).json.contains("save"))
        << "another account's save";
    EXPECT_EQ(client().get("/save?app_slug=marbleton", "not-a-token").status, 401);
}

// Lists of ids, models and paths become unions, with the stored elements first and the new ones
// after them, while highest_level keeps the larger value. The remaining members come from the save
// with more progress, here the first.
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
                        {"completed_level_ids", {4, 1.0, "5"}},
                        {"completed_models", json::array()},
                        {"discovered_image_paths", {"c.png", "a.png"}},
                        {"saved_gallery_paths", "not a list"},
                        {"difficulty", "easy"},
                        {"only_in_fresh", true}};
    ASSERT_EQ(client().post("/save", upload(fresh), token).status, 200);
    const json merged = client().get("/save?app_slug=marbleton", token).json["save"];
    // The fresh ids were 4, 1.0 and the string "5". The 1.0 equals the stored 1 and is dropped,
    // while "5" is a value of its own and is added. An empty list removes nothing, and a string in
    // place of a list leaves the stored list alone. The member only_in_fresh is gone because that
    // save does not lead.
    const json expected = {{"current_level", 7},
                           {"highest_level", 9},
                           {"completed_level_ids", {1, 2, 3, 4, "5"}},
                           {"completed_models", {"castle"}},
                           {"discovered_image_paths", {"a.png", "b.png", "c.png"}},
                           {"saved_gallery_paths", {"a.png"}},
                           {"difficulty", "hard"},
                           {"only_in_first", true}};
    EXPECT_EQ(merged, expected) << merged.dump();

    // An upload may carry a single member: 12 is above the stored 9 and replaces it.
    ASSERT_EQ(client().post("/save", upload({{"highest_level", 12}}), token).status, 200);
    EXPECT_EQ(client().get("/save?app_slug=marbleton", token).json["save"]["highest_level"], 12);
}

// The player's level, difficulty, showroom and packs after uploads from two devices, signed
// in to one account: whatever the order, a device with less progress never moves them back.
TEST_P(ServiceTest, WhereIWasComesFromTheSaveWithTheMostProgress) {
    // Builds a save whose difficulty, showroom and pack tell the devices apart, so a mixture of
    // both would be noticed. The completed ids run from 1, so 2 gives [1, 2] and 0 gives an empty
    // array.
    const auto device_save = [](int level, int completed, const char* difficulty,
                                const char* environment) {
        json ids = json::array();
        for (int id = 1; id <= completed; ++id) ids.push_back(id);
        return json{{"current_level", level},
                    {"level", level},
                    {"highest_level", level},
                    {"completed_level_ids", ids},
                    {"difficulty", difficulty},
                    {"showroom_environment", environment},
                    {"active_pack_ids", {std::string(difficulty) + "-pack"}}};
    };
    // One pair of uploads to one account; second_leads tells which of them must decide the
    // player's position afterwards.
    struct Case {
        const char* name;
        json first;   // device A
        json second;  // device B, later
        bool second_leads;
    };
    // The expected leader has the higher level. At the same level the longer list of completed ids
    // decides, so level 5 with 4 done beats level 5 with 2, whichever came first. When both are
    // equal the later upload leads.
    const std::vector<Case> cases = {
        {"fresh device after progress", device_save(7, 6, "hard", "museum"),
         device_save(1, 0, "medium", "shelf"), false},
        {"more progress on the second device", device_save(3, 2, "easy", "shelf"),
         device_save(8, 7, "expert", "museum"), true},
        {"same level, more completed levels", device_save(5, 2, "easy", "shelf"),
         device_save(5, 4, "hard", "museum"), true},
        {"same level, fewer completed levels", device_save(5, 4, "easy", "shelf"),
         device_save(5, 2, "hard", "museum"), false},
        {"equal progress: the newer upload", device_save(5, 4, "easy", "shelf"),
         device_save(5, 4, "hard", "museum"), true},
    };
    int account = 0;
    for (const Case& c : cases) {
        // A new account for each case, so that no case merges into the save of the one before.
        const std::string email = "two-devices-" + std::to_string(++account) + "@example.com";
        const std::string device_a = client().register_account(email);
        // Signing in again gives device B a token of its own for the same account.
        const Reply signed_in = client().post("/auth/login", {{"email", email},
                                                              {"password", "correct horse"},
                                                              {"device_id", "marbleton-2-2"},
                                                              {"device_name", "Tablet"}});
        ASSERT_EQ(signed_in.status, 200) << signed_in.body;
        const std::string device_b = signed_in.json["token"];
        ASSERT_EQ(client().post("/save", upload(c.first), device_a).status, 200) << c.name;
        ASSERT_EQ(client().post("/save", upload(c.second), device_b).status, 200) << c.name;
        const json& leader = c.second_leads ? c.second : c.first;
        // Checks just the members that follow the leader as a group. The highest level and the
        // completed ids draw on both saves and are checked on their own below.
        const auto expect_where_leader_was = [&](const json& save, const char* when) {
            for (const char* name : {"current_level", "level", "difficulty", "showroom_environment",
                                     "active_pack_ids"})
                EXPECT_EQ(save[name], leader[name]) << c.name << ", " << when << ": " << name;
        };
        // "Load Save" on device B, which then uploads what it loaded.
        const json loaded = client().get("/save?app_slug=marbleton", device_b).json["save"];
        expect_where_leader_was(loaded, "loaded");
        // Sending the merged state back must change nothing: it ties with what is stored, and the
        // newer upload then leads with the same values.
        ASSERT_EQ(client().post("/save", upload(loaded), device_b).status, 200) << c.name;
        const json after = client().get("/save?app_slug=marbleton", device_a).json["save"];
        expect_where_leader_was(after, "after the loaded state's upload");
        EXPECT_EQ(after["highest_level"], std::max(c.first["highest_level"].get<int>(),
                                                   c.second["highest_level"].get<int>()))
            << c.name;
        // Both lists start at 1, so the shorter is contained in the longer and the union is as
        // long as the longer one: 2 and 4 ids merge to 4, not 6.
        const std::size_t most =
            std::max(c.first["completed_level_ids"].size(), c.second["completed_level_ids"].size());
        EXPECT_EQ(after["completed_level_ids"].size(), most) << c.name;
    }
}

// Each upload makes a version, so version n holds level n. Of eight versions the last five stay, 4
// to 8.
TEST_P(ServiceTest, TheLastVersionsAreKeptAndOneCanBeRestored) {
    start({"--save-versions", "5"});
    const std::string token = client().register_account("v@example.com");
    for (int level = 1; level <= 8; ++level)
        ASSERT_EQ(client().post("/save", upload({{"current_level", level}}), token).status, 200);
    // The command line opens the same database while the service is still running on it.
    const Finished history =
        cli({"save", "history", "--email", "v@example.com", "--app", "marbleton"});
    ASSERT_EQ(history.exit_code, 0) << history.output;
    // The history prints one line for each version, so counting newlines counts the versions kept.
    EXPECT_EQ(std::count(history.output.begin(), history.output.end(), '\n'), 5) << history.output;
    EXPECT_NE(history.output.find("current_level=8"), std::string::npos);
    EXPECT_EQ(history.output.find("current_level=3\n"), std::string::npos) << "version 3 is gone";

    // Version 3 has been dropped, so restoring it must end in a non-zero exit code.
    EXPECT_NE(
        cli({"save", "restore", "--email", "v@example.com", "--app", "marbleton", "--version", "3"})
            .exit_code,
        0);
    const Finished restore = cli(
        {"save", "restore", "--email", "v@example.com", "--app", "marbleton", "--version", "5"});
    ASSERT_EQ(restore.exit_code, 0) << restore.output;
    // The restore brings level 5 back in place of 8 and is stored as a new version, 9, rather than
    // turning the number back to 5. The running service must answer with it at once, without a
    // restart.
    const Reply loaded = client().get("/save?app_slug=marbleton", token);
    EXPECT_EQ(loaded.json["save"]["current_level"], 5);
    EXPECT_EQ(loaded.json["version"], 9);
}

TEST_P(ServiceTest, SaveUploadsNeedAnAppAndAnObject) {
    const std::string token = client().register_account("bad-save@example.com");
    // The bodies lack the slug, lack the save, have an empty slug, and have an array as the save.
    // Each is spelled json{...} so that the loop's list has a single element type.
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
