/*
 * Drives the /save route at its edges: very large merges, the byte cap on a stored save, the quota
 * of saves per account, the upload rate, and many uploads of one account at once. The tests post
 * bodies built by upload() and judge the outcome mainly by loading the save back with GET. Tests
 * that need their own limits call start() before the first client(), because client() starts the
 * service with the default flags when none is running. Worker threads are joined before the final
 * state is read.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// In bytes, 262144, held against the length of the save's compact dump(), so brackets, commas and
// member names count as well as the ids.
constexpr std::size_t kStoredCap = 256 * 1024;

// Wraps a save in the body that /save takes. The quota test passes other slugs to make separate
// saves within one account.
json upload(const json& save, const std::string& app = "marbleton") {
    return {{"app_slug", app}, {"save", save}};
}

// The big saves cost seconds under the sanitizers and the URL form changes nothing for them,
// so they run in one form only.
constexpr RouteForm kBigSaveForm = RouteForm::clean;

// Consecutive ids, so ids_from(501, 35000) ends at 35500. A count of 0 gives an empty array and
// not null, because the value is made an array before the loop.
json ids_from(int first, int count) {
    json ids = json::array();
    for (int id = first; id < first + count; ++id) ids.push_back(id);
    return ids;
}

// Uploads of the ids 0 to count - 1, one each, all sent at once; their statuses by id.
std::vector<int> upload_ids_at_once(const Client& client, const std::string& token, int count) {
    // Sized before the first thread starts: each thread writes only its own element, so no lock is
    // needed, but the vector must not grow while they run.
    std::vector<int> statuses(static_cast<std::size_t>(count));
    std::vector<std::thread> devices;
    // The id is captured by value because the loop changes it while the threads run. The
    // references stay valid since all threads are joined before the function returns.
    for (int id = 0; id < count; ++id)
        devices.emplace_back([&, id] {
            statuses[static_cast<std::size_t>(id)] =
                client.post("/save", upload({{"completed_level_ids", {id}}}), token).status;
        });
    // Joining also makes the threads' writes to statuses visible to the caller.
    for (std::thread& device : devices) device.join();
    return statuses;
}

// The two uploads share the ids 501 to 35000, so 34500 duplicates must collapse and 500 new ids
// follow, giving 1 to 35500. Whole arrays are compared, so an id out of place fails as well as a
// lost one. The merged list takes about 202,000 bytes and so stays under kStoredCap.
TEST_P(ServiceTest, MergeOf35000IdsKeepsEveryIdInOrder) {
    // Skipping before the first client() means that the skipped form starts no service.
    if (GetParam() != kBigSaveForm) GTEST_SKIP() << "runs in the other form";
    const std::string token = client().register_account("many@example.com");
    ASSERT_EQ(
        client().post("/save", upload({{"completed_level_ids", ids_from(1, 35000)}}), token).status,
        200);
    const Reply second =
        client().post("/save", upload({{"completed_level_ids", ids_from(501, 35000)}}), token);
    ASSERT_EQ(second.status, 200) << second.body;
    const json ids =
        client().get("/save?app_slug=marbleton", token).json["save"]["completed_level_ids"];
    EXPECT_EQ(ids, ids_from(1, 35500));
}

// The first list takes about 199,000 bytes and the second 245,000, so their union cannot fit in
// the cap and most of the second list has to go; about 9,000 of its ids still find room.
TEST_P(ServiceTest, AStoredSaveKeepsToTheCapDroppingTheNewestElementsFirst) {
    if (GetParam() != kBigSaveForm) GTEST_SKIP() << "runs in the other form";
    const std::string token = client().register_account("full@example.com");
    const json first = {{"completed_level_ids", ids_from(1, 35000)},
                        {"completed_models", json::array({"castle", "tower"})},
                        {"highest_level", 3},
                        {"difficulty", "hard"}};
    ASSERT_EQ(client().post("/save", upload(first), token).status, 200);
    const json second = {{"completed_level_ids", ids_from(100001, 35000)},
                         {"completed_models", json::array({"bridge"})}};
    const Reply reply = client().post("/save", upload(second), token);
    ASSERT_EQ(reply.status, 200) << reply.body;

    const Reply loaded = client().get("/save?app_slug=marbleton", token);
    ASSERT_EQ(loaded.status, 200) << loaded.body.substr(0, 200);
    const json stored = loaded.json["save"];
    ASSERT_TRUE(stored.is_object()) << loaded.body.substr(0, 200);
    const std::size_t size = stored.dump().size();
    EXPECT_LE(size, kStoredCap);
    // Each id of the second upload costs seven bytes, six digits and a comma. Up to seven bytes
    // may stay unused, so a gap that one more id would just have filled still passes, while room
    // for two does not.
    EXPECT_GT(size, kStoredCap - 8) << "no more than one id too many was dropped";
    const json& ids = stored["completed_level_ids"];
    // An ASSERT, since the unsigned subtraction below would wrap round if fewer than 35000 ids
    // came back.
    ASSERT_GT(ids.size(), 35000u);
    const std::size_t added = ids.size() - 35000;
    EXPECT_LT(added, 35000u);
    // The expected list is rebuilt from the number of ids that survived: with 9000 added it is 1
    // to 35000 and then 100001 to 109000.
    EXPECT_EQ(ids, [&] {
        json expected = ids_from(1, 35000);
        for (const json& id : ids_from(100001, static_cast<int>(added))) expected.push_back(id);
        return expected;
    }()) << "the first upload's ids all stay, and the second's in order up to the cap";
    EXPECT_EQ(stored["completed_models"], json({"castle", "tower", "bridge"}))
        << "the small list keeps everything";
    EXPECT_EQ(stored["difficulty"], "hard") << "the first save has the most progress";
}

TEST_P(ServiceTest, AnotherAccountsSaveIsAnsweredWhileBigMergesRun) {
    if (GetParam() != kBigSaveForm) GTEST_SKIP() << "runs in the other form";
    start({"--save-rate-per-minute", "1000000"});  // the small saves go as fast as answered
    const std::string big = client().register_account("big@example.com");
    const std::string small = client().register_account("small@example.com");
    // These flags are how the two threads follow each other. The client already exists by now, so
    // client() starts nothing from either thread.
    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    std::thread uploads([&] {
        for (int round = 0; round < 3; ++round) {
            started = true;
            // The rounds begin at 1, 100001 and 200001, so no round repeats an id and each one
            // brings 35000 new ids to the merge.
            const json save = {{"completed_level_ids", ids_from(round * 100000 + 1, 35000)}};
            // EXPECT and not ASSERT: an early return would skip done = true and leave the loop
            // below running for ever.
            EXPECT_EQ(client().post("/save", upload(save), big).status, 200) << round;
        }
        done = true;
    });
    while (!started) std::this_thread::yield();
    int answered = 0;
    // The second condition makes sure of at least one small save even if the big uploads finish
    // first. The level rises by one with each post, so the last level sent equals answered, which
    // the final check relies on.
    for (int level = 1; !done || answered == 0; ++level) {
        const auto sent = std::chrono::steady_clock::now();
        const Reply reply = client().post("/save", upload({{"current_level", level}}), small);
        const auto waited = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_LT(waited, std::chrono::seconds(5)) << "another account's merge held this save";
        ++answered;
    }
    uploads.join();
    EXPECT_EQ(client().get("/save?app_slug=marbleton", small).json["save"]["current_level"],
              answered);
}

// The quota counts saves by app: two slugs fill it and a third is refused with nothing stored,
// while a slug already held can still be updated.
TEST_P(ServiceTest, AnAccountKeepsAtMostItsQuotaOfSaves) {
    start({"--saves-per-account", "2"});
    const std::string token = client().register_account("quota@example.com");
    EXPECT_EQ(client().post("/save", upload({{"current_level", 1}}, "game-a"), token).status, 200);
    EXPECT_EQ(client().post("/save", upload({{"current_level", 1}}, "game-b"), token).status, 200);
    const Reply refused = client().post("/save", upload({{"current_level", 1}}, "game-c"), token);
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_EQ(refused.json["ok"], false);
    EXPECT_TRUE(refused.json["error"].is_string());
    EXPECT_FALSE(client().get("/save?app_slug=game-c", token).json.contains("save"));
    EXPECT_EQ(client().post("/save", upload({{"current_level", 2}}, "game-a"), token).status, 200)
        << "a save the account keeps still takes uploads";
    // The quota belongs to the account, so the slug refused above is accepted for another one.
    const std::string other = client().register_account("quota2@example.com");
    EXPECT_EQ(client().post("/save", upload({{"current_level", 1}}, "game-c"), other).status, 200);
}

TEST_P(ServiceTest, UploadsAreRateLimitedPerAccount) {
    // One window for the whole test, so that no count starts again half-way.
    start({"--save-rate-per-minute", "3", "--rate-window-seconds", "100000000"});
    const std::string token = client().register_account("eager@example.com");
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(client().post("/save", upload({{"current_level", level}}), token).status, 200);
    // The fourth upload must leave no trace: the load below still finds level 3.
    const Reply limited = client().post("/save", upload({{"current_level", 4}}), token);
    EXPECT_EQ(limited.status, 429) << limited.body;
    EXPECT_EQ(limited.json["ok"], false);
    // For text that is not a number atoi gives 0, so this also fails on a header without a count
    // of seconds.
    EXPECT_GT(std::atoi(limited.header("Retry-After").c_str()), 0);
    EXPECT_EQ(client().get("/save?app_slug=marbleton", token).json["save"]["current_level"], 3);
    const std::string other = client().register_account("patient@example.com");
    EXPECT_EQ(client().post("/save", upload({{"current_level", 1}}), other).status, 200);
}

// Uploads of one account sent together: those that wait while another is written go in
// together. Each answered upload is stored by the time its answer comes.
TEST_P(ServiceTest, UploadsSentTogetherAreAllMergedAndStoredBeforeTheirAnswers) {
    start({"--save-rate-per-minute", "1000000"});
    const std::string token = client().register_account("together@example.com");
    constexpr int kDevices = 12;
    constexpr int kUploadsEach = 4;
    std::vector<std::thread> devices;
    for (int device = 0; device < kDevices; ++device) {
        devices.emplace_back([&, device] {
            for (int i = 0; i < kUploadsEach; ++i) {
                // Ids never collide: device 0 sends 0 to 3 and device 11 sends 1100 to 1103, so
                // the final list must hold 12 * 4 = 48.
                const int id = device * 100 + i;
                const Reply stored =
                    client().post("/save", upload({{"completed_level_ids", {id}}}), token);
                ASSERT_EQ(stored.status, 200) << stored.body;
                const json now = client().get("/save?app_slug=marbleton", token).json;
                // At least and not equal, because other devices may have stored newer versions
                // between the answer and this load.
                EXPECT_GE(now["version"], stored.json["version"]);
                const json& ids = now["save"]["completed_level_ids"];
                EXPECT_NE(std::find(ids.begin(), ids.end(), json(id)), ids.end())
                    << id << " was answered before it was stored";
            }
        });
    }
    for (std::thread& device : devices) device.join();
    const json ids =
        client().get("/save?app_slug=marbleton", token).json["save"]["completed_level_ids"];
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kDevices * kUploadsEach)) << ids.dump();
}

// Sent together past the limit: exactly the limit's worth stored, the others refused.
TEST_P(ServiceTest, UploadsSentTogetherAreCountedOneByOne) {
    start({"--save-rate-per-minute", "10", "--rate-window-seconds", "100000000"});
    const std::string token = client().register_account("burst@example.com");
    constexpr int kUploads = 24;
    const std::vector<int> statuses = upload_ids_at_once(client(), token, kUploads);
    json accepted = json::array();
    for (int id = 0; id < kUploads; ++id) {
        EXPECT_TRUE(statuses[id] == 200 || statuses[id] == 429) << statuses[id];
        if (statuses[id] == 200) accepted.push_back(id);
    }
    EXPECT_EQ(accepted.size(), 10u);
    json ids = client().get("/save?app_slug=marbleton", token).json["save"]["completed_level_ids"];
    // The threads' uploads arrive in no fixed order, whereas accepted is ascending because it was
    // filled by id. Once sorted, the stored ids must match it exactly, so a refused id that was
    // stored fails too.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, accepted);
}

// A write that fails fails every upload waiting on it; none is stored then or later.
TEST_P(ServiceTest, AFailedWriteAnswersEveryUploadWithItAndStoresNone) {
    start({"--save-rate-per-minute", "1000000"});
    const std::string token = client().register_account("refused@example.com");
    // The trigger makes the database itself refuse inserts into saves, and goes in once the
    // account is registered. PostgreSQL needs a function for the trigger to call, while SQLite
    // takes the body inline.
    run_sql(database(), testing_postgres()
                            ? "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                              "CREATE TRIGGER refuse BEFORE INSERT ON saves "
                              "FOR EACH ROW EXECUTE FUNCTION refuse();"
                            : "CREATE TRIGGER refuse BEFORE INSERT ON saves "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::vector<int> statuses = upload_ids_at_once(client(), token, 16);
    for (const int status : statuses) EXPECT_EQ(status, 500);
    EXPECT_FALSE(client().get("/save?app_slug=marbleton", token).json.contains("save"));

    // PostgreSQL wants the table's name when a trigger is dropped, SQLite does not.
    run_sql(database(), "DROP TRIGGER refuse" + std::string(testing_postgres() ? " ON saves" : ""));
    // Id 99 lies outside the 0 to 15 of the failed uploads, so any of those written late along
    // with this one would show up beside it.
    ASSERT_EQ(client().post("/save", upload({{"completed_level_ids", {99}}}), token).status, 200);
    EXPECT_EQ(client().get("/save?app_slug=marbleton", token).json["save"]["completed_level_ids"],
              json::array({99}));
}

}  // namespace
}  // namespace quillory::test
