#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "server/tests/support/raw_connection.hpp"
#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using Connections = std::vector<std::unique_ptr<RawConnection>>;

constexpr int kFlood = 200;
constexpr const char* kHealthPath = "/quillory/api/v1/health";
constexpr const char* kHealth = "GET /quillory/api/v1/health HTTP/1.1\r\nHost: q\r\n\r\n";

Connections open_connections(int port, int count) {
    Connections connections;
    for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<RawConnection>(port));
    return connections;
}

// How many of `connections` the service has closed, once it has closed one (or 5 s passed).
std::size_t closed_once_any_is(Connections& connections) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    std::size_t closed = 0;
    while (closed == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
        for (auto& connection : connections) closed += connection->closed_within(milliseconds(0));
    }
    return closed;
}

double health_seconds(const Service& service) {
    return seconds_to_answer(service.port(), kHealthPath, milliseconds(1000));
}

// Connections that hold a request open cost the service a little memory each, never a thread:
// everyone else's requests are answered at once, whatever those connections do.
TEST(ConnectionFloodTest, HealthAnswersWithinASecondThroughEachFlood) {
    TempDir dir;
    Service service(fresh_database_url(dir, "flood"), dir / "service.log",
                    {"--read-timeout-seconds", "3", "--keep-alive-seconds", "30"});
    struct Flood {
        const char* name;
        const char* first_bytes;  // then one more byte a second, for a slow head
        bool trickle;
    };
    const Flood floods[] = {
        {"silent", "", false},
        {"idle after one request", kHealth, false},
        {"a head at one byte a second", "GET /quillory/api/v1/health HTTP/1.1\r\nX-Slow: ", true},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        Connections connections = open_connections(service.port(), kFlood);
        for (auto& connection : connections) connection->send(flood.first_bytes);
        if (flood.first_bytes == std::string(kHealth)) {
            for (auto& connection : connections)
                EXPECT_EQ(connection->read_answer(milliseconds(5000)).status, 200);
        }
        for (int second = 0; second < 2; ++second) {
            EXPECT_LT(health_seconds(service), 1.0);
            if (flood.trickle) {
                for (auto& connection : connections) connection->send("s");
            }
            std::this_thread::sleep_for(milliseconds(1000));
        }
        EXPECT_LT(health_seconds(service), 1.0);
    }
}

// The head has one deadline from its first byte: a byte now and then does not extend it.
TEST(ConnectionFloodTest, SlowHeadsEndAtTheHeadDeadline) {
    TempDir dir;
    Service service(fresh_database_url(dir, "slow"), dir / "service.log",
                    {"--read-timeout-seconds", "2"});
    Connections connections = open_connections(service.port(), 20);
    const auto started = Clock::now();
    for (auto& connection : connections)
        connection->send("GET /quillory/api/v1/health HTTP/1.1\r\n");
    std::size_t closed = 0;
    while (closed < connections.size() && Clock::now() - started < std::chrono::seconds(8)) {
        std::this_thread::sleep_for(milliseconds(250));
        closed = 0;
        for (auto& connection : connections)
            if (connection->closed_within(milliseconds(0)) || !connection->send("X")) ++closed;
    }
    EXPECT_EQ(closed, connections.size()) << "trickling heads still open after 8 s";
    EXPECT_GE(Clock::now() - started, std::chrono::seconds(2));
}

// Over the per-address cap a newcomer takes the place of the longest-idle connection; when
// every connection is busy with a request it is refused.
TEST(ConnectionFloodTest, OverTheCapTheOldestIdleConnectionMakesRoom) {
    TempDir dir;
    Service service(fresh_database_url(dir, "cap"), dir / "service.log",
                    {"--max-connections-per-address", "10", "--keep-alive-seconds", "30",
                     "--read-timeout-seconds", "30"});
    Connections idle = open_connections(service.port(), 10);
    for (auto& connection : idle) {
        connection->send(kHealth);
        ASSERT_EQ(connection->read_answer(milliseconds(5000)).status, 200);
    }
    EXPECT_LT(health_seconds(service), 1.0) << "a newcomer gets in";
    EXPECT_EQ(closed_once_any_is(idle), 1u) << "one idle connection made room";

    // Busy: in the middle of a body, which the 100 Continue shows the service has reached.
    Connections busy = open_connections(service.port(), 10);  // closes the rest of the idle ones
    for (auto& connection : busy) {
        connection->send(
            "POST /quillory/api/v1/save HTTP/1.1\r\nHost: q\r\nContent-Length: 100\r\n"
            "Expect: 100-continue\r\n\r\n");
        EXPECT_EQ(connection->read_answer(milliseconds(5000)).status, 100);
    }
    for (auto& connection : idle) EXPECT_TRUE(connection->closed_within(milliseconds(3000)));
    RawConnection refused(service.port());
    EXPECT_TRUE(refused.closed_within(milliseconds(3000))) << "no idle connection to close";
    for (auto& connection : busy) EXPECT_FALSE(connection->closed_within(milliseconds(0)));
}

}  // namespace
}  // namespace quillory::test
