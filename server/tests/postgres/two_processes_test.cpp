/*
 * Starts two service processes on one database and checks that what one of them does holds for the
 * other: accounts, tokens, merged saves, sign-outs and rate-limit counts. Each test gives both
 * processes the same flags and sends its requests to the two ports. The processes are started with
 * nothing in common but the database url, so an answer that depends on the other's work has to
 * come through the database.
 */
#include <gtest/gtest.h>

#include <thread>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// The long rate window keeps counts from running out between the requests of a test.
std::vector<std::string> shared_flags(const char* rate) {
    std::vector<std::string> flags = cheap_hash_flags();
    flags.insert(flags.end(), {"--seed-demo-packs", "--auth-rate-per-minute", rate,
                               "--rate-window-seconds", "3600", "--save-rate-per-minute", "1000"});
    return flags;
}

json upload(const json& ids) {
    return {{"app_slug", "marbleton"}, {"save", {{"completed_level_ids", ids}}}};
}

TEST(TwoProcessesTest, ServeOneAccountFromOneDatabase) {
    TempDir dir;
    const std::string url = fresh_database_url(dir, "shared");
    Service first(url, dir / "first.log", shared_flags("1000"));
    Service second(url, dir / "second.log", shared_flags("1000"));
    const Client a(first.port(), RouteForm::clean);
    const Client b(second.port(), RouteForm::query);

    const std::string token = a.register_account("both@example.com", "1990-01-01");
    const Reply library = b.get("/me/library", token);
    ASSERT_EQ(library.status, 200) << library.body;
    // Both processes were started with --seed-demo-packs, so 4 also shows that the packs were not
    // seeded twice.
    EXPECT_EQ(library.json["owned_packs"].size(), 4u);
    EXPECT_EQ(b.get("/download/pack?slug=meadow-days", token).header("ETag"),
              a.get("/download/pack?slug=meadow-days", token).header("ETag"));

    // Uploads to both processes at once still merge into one history.
    std::vector<std::thread> devices;
    for (int device = 0; device < 2; ++device) {
        // `device` is copied because the loop goes on changing it; the references stay valid
        // because the threads are joined before the test goes on.
        devices.emplace_back([&, device] {
            const Client& client = device == 0 ? a : b;
            // Device 0 sends ids 0 to 14 and device 1 sends 100 to 114, so nothing overlaps and a
            // full merge holds 30.
            for (int i = 0; i < 15; ++i)
                EXPECT_EQ(client.post("/save", upload({device * 100 + i}), token).status, 200);
        });
    }
    for (std::thread& t : devices) t.join();
    const json ids = a.get("/save?app_slug=marbleton", token).json["save"]["completed_level_ids"];
    EXPECT_EQ(ids.size(), 30u) << ids.dump();
    // One version for each of the 2 * 15 uploads: a lower number would mean that two writes had
    // shared one.
    EXPECT_EQ(b.get("/save?app_slug=marbleton", token).json["version"], 30);

    // A second session opened before the sign-out, to show below that only the token signed out
    // stops working.
    const Reply login =
        b.post("/auth/login", {{"email", "both@example.com"}, {"password", "correct horse"}});
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(b.post("/auth/logout", json::object(), token).status, 200);
    EXPECT_EQ(a.get("/me/library", token).status, 401) << "a sign-out on one process holds on all";
    EXPECT_EQ(a.get("/me/library", login.json["token"]).status, 200);
}

TEST(TwoProcessesTest, ShareTheRateLimitCounts) {
    TempDir dir;
    const std::string url = fresh_database_url(dir, "limits");
    Service first(url, dir / "first.log", shared_flags("4"));
    Service second(url, dir / "second.log", shared_flags("4"));
    const json wrong = {{"email", "nobody@example.com"}, {"password", "wrong password"}};
    // Two rounds on two processes use up the limit of 4. With counts of its own, the first process
    // would see only its third attempt next and answer 403 instead of 429.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Client(first.port(), RouteForm::clean).post("/auth/login", wrong).status, 403);
        EXPECT_EQ(Client(second.port(), RouteForm::clean).post("/auth/login", wrong).status, 403);
    }
    EXPECT_EQ(Client(first.port(), RouteForm::clean).post("/auth/login", wrong).status, 429);
}

}  // namespace
}  // namespace quillory::test
