// The service under players' reads and saves while its PostgreSQL server ends its backends
// and restarts: only requests caught in flight may fail, and nothing acknowledged is lost.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "server/store/connection_pool.hpp"
#include "server/tests/postgres/postgres_cluster.hpp"
#include "server/tests/support/service.hpp"
#include "server/tests/support/steady_load.hpp"

namespace quillory::test {
namespace {

constexpr int kPlayers = 4;
constexpr int kConnections = 8;  // more than the players: idle ones die too

std::vector<std::string> backends_of(Database& admin, const std::string& database) {
    std::vector<std::string> pids;
    // The server lists the backends of all its databases, so the name keeps out those of other
    // databases, such as the one the admin connection uses.
    for (const Row& row :
         admin.query("SELECT pid FROM pg_stat_activity WHERE datname = ?", {Value::text(database)}))
        pids.push_back(row.at(0));
    return pids;
}

// Ends the backends and returns once none of them is left.
void end_backends(Database& admin, const std::vector<std::string>& pids) {
    // pg_terminate_backend only signals the backend and does not wait for its exit, hence the
    // polling below.
    for (const std::string& pid : pids)
        admin.query("SELECT pg_terminate_backend(CAST(? AS INT))", {Value::text(pid)});
    const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
    for (;;) {
        std::size_t left = 0;
        for (const std::string& pid : pids)
            left += admin
                        .query("SELECT 1 FROM pg_stat_activity WHERE pid = CAST(? AS INT)",
                               {Value::text(pid)})
                        .size();
        if (left == 0) return;
        ASSERT_LT(SteadyClock::now(), deadline) << left << " backends did not end";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The service's reasons for its 503s, for a failure message.
std::string unavailable_lines(const std::filesystem::path& log) {
    const std::string text = read_file(log);
    std::string lines;
    // Each match is copied from the phrase to the end of its line, newline included; what the line
    // holds before the phrase is left out.
    for (std::size_t at = text.find("database unavailable"); at != std::string::npos;
         at = text.find("database unavailable", at + 1))
        lines += text.substr(at, text.find('\n', at) - at + 1);
    return lines;
}

std::size_t started_after(const std::vector<Outcome>& outcomes, SteadyClock::time_point from) {
    std::size_t count = 0;
    // The comparison adds 1 or 0, and a request started exactly at `from` counts.
    for (const Outcome& outcome : outcomes) count += outcome.started >= from;
    return count;
}

TEST(DatabaseFailoverTest, EndedBackendsAndARestartFailOnlyRequestsInFlight) {
    PostgresCluster cluster;
    run_sql(cluster.url() + "/postgres", "CREATE DATABASE failover");
    TempDir dir;
    std::vector<std::string> flags = cheap_hash_flags();
    // The save rate is set far above what the load can reach, because a refusal for too many
    // uploads would not be a 503 and would fail the status check below.
    flags.insert(flags.end(), {"--db-connections", std::to_string(kConnections), "--threads", "16",
                               "--save-rate-per-minute", "1000000"});
    Service service(cluster.url() + "/failover", dir / "service.log", flags);
    const Client client(service.port(), RouteForm::clean);
    std::vector<std::string> tokens;
    for (int i = 0; i < kPlayers; ++i)
        tokens.push_back(client.register_account("player" + std::to_string(i) + "@example.com"));
    // Connected to the postgres database, so its own backend is not among those listed for
    // failover. The restart ends this connection too, and it is not used after that.
    const std::unique_ptr<Database> admin = open_database(cluster.url() + "/postgres");

    SteadyLoad load(service.port(), tokens);
    ASSERT_TRUE(load.wait_for_answers(200));
    const std::vector<std::string> backends = backends_of(*admin, "failover");
    ASSERT_FALSE(backends.empty());
    // Taken before the first signal, and `ended` after the last backend is gone, so the two times
    // enclose the whole disturbance.
    const SteadyClock::time_point ending = SteadyClock::now();
    end_backends(*admin, backends);
    const SteadyClock::time_point ended = SteadyClock::now();
    // Puts answers between the two disturbances; without them the check of that stretch could pass
    // with nothing in it.
    ASSERT_TRUE(load.wait_for_answers(200));

    const SteadyClock::time_point restarting = SteadyClock::now();
    cluster.restart();
    // The pool may wait out one back-off before it tries the new server.
    const SteadyClock::time_point settled =
        SteadyClock::now() + ReconnectBackoff::kLongestWait + std::chrono::milliseconds(1);
    // Counts requests by their start, since one begun before `settled` may have met the restart
    // and proves nothing about the recovery.
    ASSERT_TRUE(load.wait_until(
        [&](const std::vector<Outcome>& so_far) { return started_after(so_far, settled) >= 200; }));
    const std::vector<Outcome> outcomes = load.stop();

    for (const Outcome& outcome : outcomes)
        if (outcome.status != 200) {
            EXPECT_EQ(outcome.status, 503) << "a lost connection is a reason to try again";
            EXPECT_TRUE(outcome.retry_after);
        }
    // Takes only failures that lie wholly inside the stretch. A request that crosses one of its
    // ends may have met the disturbance next to it and is left out.
    const auto failed_within = [&](SteadyClock::time_point from, SteadyClock::time_point to) {
        return failures_among(outcomes,
                              [&](const Outcome& o) { return o.started >= from && o.ended < to; });
    };
    SCOPED_TRACE(unavailable_lines(service.log()));
    // The empty time point is the clock's epoch, which lies before every request.
    const std::vector<Outcome> before = failed_within({}, ending);
    EXPECT_TRUE(before.empty()) << status_counts(before);
    // At most the request each player had in flight as its backend ended.
    const std::vector<Outcome> caught = failures_among(
        outcomes, [&](const Outcome& o) { return o.ended >= ending && o.started < ended; });
    EXPECT_LE(caught.size(), static_cast<std::size_t>(kPlayers)) << status_counts(caught);
    const std::vector<Outcome> after_ending = failed_within(ended, restarting);
    EXPECT_TRUE(after_ending.empty()) << status_counts(after_ending);
    // Failures between the start of the restart and `settled` are not limited in number; they only
    // have to be 503s that ask for a retry, as checked above.
    const std::vector<Outcome> after_restart =
        failures_among(outcomes, [&](const Outcome& o) { return o.started >= settled; });
    EXPECT_TRUE(after_restart.empty()) << status_counts(after_restart);
    EXPECT_EQ(read_file(service.log()).find("internal error"), std::string::npos);

    // Every acknowledged save is in its player's save.
    std::map<int, std::set<int>> acknowledged;
    // A save answered with 503 is not recorded, as the client was promised nothing for it.
    for (const Outcome& outcome : outcomes)
        if (outcome.save && outcome.status == 200)
            acknowledged[outcome.player].insert(outcome.level);
    for (int player = 0; player < kPlayers; ++player) {
        const Reply saved = client.get("/save?app_slug=marbleton", tokens[player]);
        ASSERT_EQ(saved.status, 200) << saved.body;
        std::set<int> kept;
        for (const auto& id : saved.json["save"]["completed_level_ids"]) kept.insert(id.get<int>());
        // The check goes one way: the save may hold more levels than were acknowledged, but none
        // fewer.
        for (const int level : acknowledged[player])
            EXPECT_TRUE(kept.contains(level)) << "player " << player << " lost level " << level;
    }
}

}  // namespace
}  // namespace quillory::test
