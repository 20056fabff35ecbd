#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "server/tests/support/service.hpp"

namespace quillory::test {
namespace {

// The client address the access log shows for one request with this X-Forwarded-For.
std::string logged_address(const Service& service, const std::string& forwarded_for) {
    httplib::Client client("127.0.0.1", service.port());
    httplib::Headers headers;
    if (!forwarded_for.empty()) headers.emplace("X-Forwarded-For", forwarded_for);
    const httplib::Result result = client.Get("/quillory/api/v1/health", headers);
    if (!result) return "no answer";
    const std::string marker = "id=" + result->get_header_value("X-Request-Id") + " addr=";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = read_file(service.log());
        const std::size_t at = log.find(marker);
        if (at != std::string::npos) {
            const std::size_t from = at + marker.size();
            return log.substr(from, log.find(' ', from) - from);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "not logged";
}

TEST(ClientAddressTest, BehindTrustedProxiesTheLastUntrustedHopIsTheClient) {
    TempDir dir;
    Service service(
        fresh_database_url(dir, "proxied"), dir / "service.log",
        {"--trusted-proxy", "127.0.0.0/8", "--trusted-proxy", "10.0.0.0/8,2001:db8::/32"});
    struct Case {
        const char* forwarded_for;
        const char* client;
    };
    const Case cases[] = {
        {"", "127.0.0.1"},
        {"203.0.113.7", "203.0.113.7"},
        {"203.0.113.7, 10.1.2.3", "203.0.113.7"},
        {"198.51.100.1, 203.0.113.7, 10.1.2.3", "203.0.113.7"},
        {"198.51.100.1,203.0.113.7,10.9.9.9,10.1.2.3", "203.0.113.7"},
        {"10.0.0.1", "10.0.0.1"},
        {"not-an-address, 10.1.2.3", "10.1.2.3"},
        {"2001:db9::1, 2001:db8::5", "2001:db9::1"},
        {"::ffff:203.0.113.9", "203.0.113.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logged_address(service, c.forwarded_for), c.client) << c.forwarded_for;
}

TEST(ClientAddressTest, WithoutTrustedProxiesTheHeaderIsIgnored) {
    TempDir dir;
    Service direct(fresh_database_url(dir, "direct"), dir / "direct.log");
    EXPECT_EQ(logged_address(direct, "203.0.113.7"), "127.0.0.1");
    Service elsewhere(fresh_database_url(dir, "elsewhere"), dir / "elsewhere.log",
                      {"--trusted-proxy", "10.0.0.0/8"});
    EXPECT_EQ(logged_address(elsewhere, "203.0.113.7"), "127.0.0.1") << "the peer is no proxy";
}

// The plain-HTTP guard looks at the addresses a name resolves to, not at its spelling.
TEST(ClientAddressTest, PlainHttpServesOnANameThatResolvesToLoopback) {
    TempDir dir;
    Child child({server_binary(), "serve", "--listen", "localhost:0", "--plain-http", "--database",
                 "sqlite:" + (dir / "named.sqlite3").string()},
                dir / "service.log");
    const int port = wait_for_port(dir / "service.log", child, "http", "localhost");
    ASSERT_GT(port, 0) << read_file(dir / "service.log");
    httplib::Client client("127.0.0.1", port);
    const httplib::Result health = client.Get("/quillory/api/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

}  // namespace
}  // namespace quillory::test
