// SIGTERM: the service says it is unready, closes each kept-alive connection after its next
// answer, answers what is in flight and exits 0, within its drain time.
#include <gtest/gtest.h>
#include <signal.h>
#include <optional>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"
#include "server/version.hpp"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

const std::string kBase = kApiBase;

std::string get(const std::string& route) {
    return "GET " + kBase + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Asks until the readiness answer has the status, for at most 10 seconds.
int readiness_turns(int port, int status) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int last = 0;
    while ((last = fetch(port, "GET", kBase + "/health/ready").status) != status &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return last;
}

// A service with its stop times, and a connection it has accepted and answered once.
class GracefulStopTest : public ::testing::Test {
  protected:
    void start(const char* grace, const char* drain) {
        std::vector<std::string> flags = cheap_hash_flags();
        flags.insert(flags.end(), {"--stop-grace-seconds", grace, "--drain-seconds", drain});
        service_.emplace("sqlite:" + (dir_ / "stop.sqlite3").string(), dir_ / "service.log", flags);
        kept_.emplace(service_->port());
        ASSERT_TRUE(kept_->send(get("/health/ready")));
        const RawAnswer ready = kept_->read_answer(10s);
        ASSERT_EQ(ready.status, 200);
        EXPECT_NE(ready.header("connection"), "close");
    }

    TempDir dir_;
    std::optional<Service> service_;
    std::optional<RawConnection> kept_;
};

TEST_F(GracefulStopTest, UnreadyThroughTheGraceThenEveryConnectionClosesAfterItsNextAnswer) {
    start("60", "120");
    Service& service = *service_;
    RawConnection& kept = *kept_;

    ASSERT_EQ(kill(service.pid(), SIGTERM), 0);
    // Asked on new connections: through the grace the listener still takes them.
    EXPECT_EQ(readiness_turns(service.port(), 503), 503);
    const Reply health = fetch(service.port(), "GET", kBase + "/health");
    EXPECT_EQ(health.status, 200) << "the database is still there";
    EXPECT_EQ(health.json["ready"], false);

    ASSERT_TRUE(kept.send(get("/health")));
    const RawAnswer last = kept.read_answer(10s);
    EXPECT_EQ(last.status, 200);
    EXPECT_EQ(last.header("connection"), "close");
    EXPECT_TRUE(kept.closed_within(5s));

    // A second signal ends the grace: nothing is left open, so the process ends at once.
    ASSERT_EQ(kill(service.pid(), SIGTERM), 0);
    EXPECT_EQ(service.exit_within(10s), 0);
}

TEST_F(GracefulStopTest, ARequestInFlightIsAnsweredAndNewConnectionsAreRefused) {
    start("0", "30");
    Service& service = *service_;
    RawConnection& upload = *kept_;
    const std::string token =
        Client(service.port(), RouteForm::clean).register_account("drain@example.com");
    const std::string body = R"({"app_slug":"marbleton","save":{"current_level":3}})";
    ASSERT_TRUE(upload.send("POST " + kBase + "/save HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                            "Authorization: Bearer " + token +
                            "\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10)));

    ASSERT_EQ(kill(service.pid(), SIGTERM), 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (port_listening(service.port()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(port_listening(service.port())) << "the listener is closed";

    ASSERT_TRUE(upload.send(body.substr(10)));
    const RawAnswer saved = upload.read_answer(10s);
    EXPECT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.header("connection"), "close");
    EXPECT_EQ(service.exit_within(10s), 0);
}

TEST_F(GracefulStopTest, AStalledClientDoesNotHoldTheStopPastTheDrainTime) {
    start("0", "1");
    Service& service = *service_;
    ASSERT_TRUE(kept_->send("GET " + kBase + "/health HTTP/1.1\r\nHost: 1"));  // and no more

    ASSERT_EQ(kill(service.pid(), SIGTERM), 0);
    EXPECT_EQ(service.exit_within(8s), 0);
    EXPECT_NE(read_file(service.log()).find("the drain time ended"), std::string::npos);
}

}  // namespace
}  // namespace quillory::test
