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
    // An empty string leaves the header out altogether instead of sending it empty.
    if (!forwarded_for.empty()) headers.emplace("X-Forwarded-For", forwarded_for);
    const httplib::Result result = client.Get("/quillory/api/v1/health", headers);
    // This text and "not logged" can equal no address, so a failed comparison shows what went
    // wrong.
    if (!result) return "no answer";
    // The request id ties the search to this very request; lines of earlier requests in the same
    // log cannot match.
    const std::string marker = "id=" + result->get_header_value("X-Request-Id") + " addr=";
    // The answer may arrive before its log line is written, so the file is read again until the
    // line appears.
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
    // Covers both ways to name several proxies: repeating the flag and separating ranges with
    // commas.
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

// The status of a POST to `route` from the client a trusted proxy names.
int post_from(const Service& service, const std::string& route, const std::string& client,
              const nlohmann::json& body) {
    httplib::Client proxy("127.0.0.1", service.port());
    const httplib::Result result = proxy.Post(
        "/quillory/api/v1" + route, {{"X-Forwarded-For", client}}, body.dump(), "application/json");
    return result ? result->status : 0;
}

TEST(ClientAddressTest, AnIPv6ClientIsLimitedByItsSlash64) {
    TempDir dir;
    std::vector<std::string> flags = cheap_hash_flags();
    flags.insert(flags.end(), {"--trusted-proxy", "127.0.0.1", "--auth-rate-per-minute", "2",
                               "--rate-window-seconds", "3600"});
    Service service(fresh_database_url(dir, "v6"), dir / "service.log", flags);
    const auto sign_in = [&](const std::string& client) {
        return post_from(service, "/auth/login", client,
                         {{"email", "someone@example.com"}, {"password", "wrong horse"}});
    };
    EXPECT_EQ(sign_in("2001:db8:0:1::1"), 403);
    EXPECT_EQ(sign_in("2001:db8:0:1::2"), 403);
    // Differs from the first two only in the low 64 bits, so it is the third attempt against a
    // limit of 2.
    EXPECT_EQ(sign_in("2001:db8:0:1:ffff:ffff:ffff:3"), 429) << "the same /64";
    EXPECT_EQ(sign_in("2001:db8:0:2::1"), 403) << "the next /64 counts on its own";

    const auto register_from = [&](const std::string& client, const std::string& name) {
        return post_from(service, "/auth/register", client,
                         {{"email", name + "@example.com"},
                          {"username", name},
                          {"display_name", ""},
                          {"birthdate", ""},
                          {"password", "correct horse"},
                          {"device_id", "marbleton-1-2"},
                          {"device_name", "Linux"}});
    };
    // A /64 not used above, so the sign-ins cannot have used up its count. Each name is new, so
    // the third is refused for its rate and not as a duplicate.
    EXPECT_EQ(register_from("2001:db8:0:3::1", "first"), 200);
    EXPECT_EQ(register_from("2001:db8:0:3::2", "second"), 200);
    EXPECT_EQ(register_from("2001:db8:0:3::3", "third"), 429);
}

// The status of /health on 127.0.0.1 from a plain-HTTP service listening on "localhost", run
// by `argv` (none: run as it is); 0 when nothing answers there.
int health_on_localhost(const TempDir& dir, std::vector<std::string> argv) {
    // The server command goes after `argv`, so a wrapper given there receives it as its own
    // trailing arguments.
    argv.insert(argv.end(), {server_binary(), "serve", "--listen", "localhost:0", "--plain-http",
                             "--database", "sqlite:" + (dir / "named.sqlite3").string()});
    Child child(argv, dir / "service.log");
    // Port 0 lets the system choose, so the real port has to be read from the log.
    const int port = wait_for_port(dir / "service.log", child, "http", "localhost");
    EXPECT_GT(port, 0) << read_file(dir / "service.log");
    if (port == 0) return 0;
    httplib::Client client("127.0.0.1", port);
    const httplib::Result health = client.Get("/quillory/api/v1/health");
    return health ? health->status : 0;
}

// The plain-HTTP guard looks at the addresses a name resolves to, not at its spelling.
TEST(ClientAddressTest, PlainHttpServesOnANameThatResolvesToLoopback) {
    TempDir dir;
    EXPECT_EQ(health_on_localhost(dir, {}), 200);
}

// A name that resolves to ::1 first and 127.0.0.1 second, as Debian's hosts file often has it,
// is served on both. The service runs with that hosts file in a mount namespace of its own.
TEST(ClientAddressTest, PlainHttpServesOnEveryAddressOfAName) {
    TempDir dir;
    // Creating a mount namespace needs privileges that the test run may lack, so a harmless
    // command tries it first.
    if (run_program({"unshare", "--mount", "true"}, dir / "unshare.txt").exit_code != 0)
        GTEST_SKIP() << "no mount namespace for a hosts file of the test's own";
    write_file(dir / "hosts", "::1 localhost\n127.0.0.1 localhost\n");
    EXPECT_EQ(health_on_localhost(
                  dir, {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                        "mount --bind \"$0\" /etc/hosts && exec \"$@\"", (dir / "hosts").string()}),
              200)
        << "127.0.0.1 answers too";
}

}  // namespace
}  // namespace quillory::test
