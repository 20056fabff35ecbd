// The service on a PostgreSQL server of its own, which is stopped and started again under it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "server/store/connection_pool.hpp"
#include "server/tests/postgres/postgres_cluster.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// Asks until the answer has the status, for at most 30 seconds; returns the last answer.
Reply answer_with_status(int status, const std::function<Reply()>& ask) {
    // Asks at least once, and gives back the last reply even if the time ran out, so the caller
    // still has to check its status. The deadline is looked at between asks only and does not cut
    // short one that blocks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Reply reply = ask();
    while (reply.status != status && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reply = ask();
    }
    return reply;
}

// An outage must reach the client as a regular JSON error with a Retry-After header, so that it
// can tell a passing failure from a refusal.
void expect_retry_later(const Reply& reply, const char* what) {
    EXPECT_EQ(reply.status, 503) << what << ": " << reply.body;
    EXPECT_EQ(reply.json["ok"], false) << what;
    EXPECT_TRUE(reply.json["error"].is_string()) << what;
    EXPECT_FALSE(reply.header("Retry-After").empty()) << what;
}

TEST(DatabaseOutageTest, StoppedServerAnswers503AndItsReturnNeedsNoRestart) {
    PostgresCluster cluster;
    run_sql(cluster.url() + "/postgres", "CREATE DATABASE outage");
    TempDir dir;
    std::vector<std::string> flags = cheap_hash_flags();
    flags.insert(flags.end(), {"--db-connections", "4"});
    Service service(cluster.url() + "/outage", dir / "service.log", flags);
    const Client client(service.port(), RouteForm::clean);
    const std::string token = client.register_account("outage@example.com");
    const json save = {{"app_slug", "marbleton"}, {"save", {{"current_level", 2}}}};
    // This upload becomes version 1, which the version check at the end builds on.
    ASSERT_EQ(client.post("/save", save, token).status, 200);
    const Reply healthy = client.get("/health");
    ASSERT_EQ(healthy.status, 200);
    EXPECT_EQ(healthy.json["ok"], true);

    cluster.stop();
    // Only /health is polled here; after its first 503 each other route is asked once and has to
    // fail in the same way.
    const Reply health = answer_with_status(503, [&] { return client.get("/health"); });
    expect_retry_later(health, "/health");
    EXPECT_EQ(health.json["service"], "quillory");
    EXPECT_EQ(health.json["storage"], "postgresql");
    expect_retry_later(client.get("/me/library", token), "library");
    expect_retry_later(client.post("/save", save, token), "upload");
    expect_retry_later(client.get("/save?app_slug=marbleton", token), "download");
    // Sign-in must report the outage too, and not turn the account down because it could not be
    // looked up.
    expect_retry_later(
        client.post("/auth/login", {{"email", "outage@example.com"}, {"password", "x"}}),
        "sign-in");

    // The cluster comes back with the same port and data folder, so the running service can reach
    // it at the URL it already has.
    cluster.start();
    EXPECT_EQ(answer_with_status(200, [&] { return client.get("/health"); }).status, 200);
    // The upload is polled as well, so the test does not assume that a healthy /health means the
    // next write succeeds.
    const Reply upload = answer_with_status(200, [&] { return client.post("/save", save, token); });
    EXPECT_EQ(upload.status, 200) << upload.body;
    EXPECT_EQ(client.get("/me/library", token).status, 200);
    const Reply loaded = client.get("/save?app_slug=marbleton", token);
    EXPECT_EQ(loaded.json["save"]["current_level"], 2);
    // Version 1 was written before the stop and 2 by the upload just answered with 200; a 3 would
    // mean that a refused one was stored.
    EXPECT_EQ(loaded.json["version"], 2) << "the upload refused while stopped wrote nothing";
    EXPECT_EQ(read_file(service.log()).find("internal error"), std::string::npos)
        << read_file(service.log());
}

// A probe stuck behind a lock the database never gives up (as one stuck on a partitioned host
// would be): /health stops promising a healthy database, and says so again once it answers.
TEST(DatabaseOutageTest, AProbeThatHangsMakesHealthAnswer503) {
    PostgresCluster cluster;
    run_sql(cluster.url() + "/postgres", "CREATE DATABASE hang");
    TempDir dir;
    Service service(cluster.url() + "/hang", dir / "service.log", cheap_hash_flags());
    const Client client(service.port(), RouteForm::clean);
    ASSERT_EQ(client.get("/health").status, 200);

    // The request that runs the probe waits with it; the others answer at once.
    std::vector<std::future<Reply>> asked;
    const auto ask = [&] {
        // The future is kept in `asked` because the destructor of one from std::async waits for
        // its task; dropped here, a hanging request would block the polling.
        asked.push_back(
            std::async(std::launch::async, [&client] { return client.get("/health"); }));
        // After a second without an answer the request is left running and an empty Reply is
        // returned, so that the next ask can go out beside it.
        if (asked.back().wait_for(std::chrono::seconds(1)) != std::future_status::ready)
            return Reply{};
        return asked.back().get();
    };
    const std::unique_ptr<Database> holder = open_database(cluster.url() + "/hang");
    // PostgreSQL holds a table lock until its transaction ends, so the transaction is opened first
    // and kept open while /health is polled.
    holder->begin_write();
    // This mode conflicts with every other lock mode, even that of a plain SELECT, so a probe that
    // reads the table has to wait.
    holder->run_script("LOCK TABLE schema_migrations IN ACCESS EXCLUSIVE MODE");
    expect_retry_later(answer_with_status(503, ask), "/health while its probe hangs");
    // Ending the transaction releases the lock, and the waiting probe can finish.
    holder->rollback();
    EXPECT_EQ(answer_with_status(200, ask).status, 200);
}

}  // namespace
}  // namespace quillory::test
