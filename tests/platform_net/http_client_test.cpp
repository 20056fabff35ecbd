// The HTTP client against a real server on 127.0.0.1: answers, request bodies and headers,
// transport failures, the one-request slot, and percent-encoding.

#include "platform/net/http_client.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace mb {
namespace {

using namespace std::chrono_literals;

class LocalServer {
  public:
    LocalServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hi there", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            res.set_content(req.get_header_value("X-Token") + "|" + req.body, "text/plain");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(2500ms);
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket already listens: connections wait in its backlog until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Polls as the frame loop would until the callback has run (bounded).
HttpResponse run(HttpClient& client, const HttpRequest& request) {
    HttpResponse answer;
    bool finished = false;
    EXPECT_TRUE(client.request(request, [&](const HttpResponse& r) {
        answer = r;
        finished = true;
        EXPECT_FALSE(client.busy());
    }));
    for (int i = 0; i < 1000 && !finished; ++i) {
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(finished);
    return answer;
}

HttpRequest get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

std::string text(const HttpResponse& r) {
    return std::string(r.body.begin(), r.body.end());
}

TEST(HttpClient, GetsAndPostsWithHeadersAndStatus) {
    LocalServer server;
    HttpClient client;
    const HttpResponse hello = run(client, get(server.url("/hello")));
    EXPECT_EQ(hello.result, HttpResult::ok);
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(text(hello), "hi there");

    HttpRequest post{server.url("/echo"),
                     "POST",
                     {"X-Token: abc", "Content-Type: application/json"},
                     R"({"a":1})"};
    const HttpResponse echo = run(client, post);
    EXPECT_EQ(echo.status, 201);
    EXPECT_EQ(text(echo), R"(abc|{"a":1})");

    const HttpResponse missing = run(client, get(server.url("/nothing")));
    EXPECT_EQ(missing.result, HttpResult::ok);  // an answer, though not the one wanted
    EXPECT_EQ(missing.status, 404);
}

TEST(HttpClient, OneRequestAtATimeAndTransportFailures) {
    LocalServer server;
    HttpClient client;
    HttpRequest slow = get(server.url("/slow"));
    slow.timeout_seconds = 1;
    bool first_done = false;
    ASSERT_TRUE(client.request(slow, [&](const HttpResponse&) { first_done = true; }));
    EXPECT_TRUE(client.busy());
    EXPECT_FALSE(client.request(get(server.url("/hello")), [](const HttpResponse&) { FAIL(); }));
    client.cancel();
    EXPECT_FALSE(client.busy());
    EXPECT_FALSE(first_done);

    const HttpResponse late = run(client, slow);
    EXPECT_EQ(late.result, HttpResult::timeout);
    EXPECT_FALSE(late.error.empty());

    // Port 1 (tcpmux) has no listener on a test machine: the connection is refused.
    const HttpResponse refused = run(client, get("http://127.0.0.1:1/x"));
    EXPECT_EQ(refused.result, HttpResult::cant_connect);
}

TEST(HttpClient, TheCallbackMayStartTheNextRequest) {
    LocalServer server;
    HttpClient client;
    std::string second;
    ASSERT_TRUE(client.request(get(server.url("/hello")), [&](const HttpResponse&) {
        EXPECT_TRUE(client.request({server.url("/echo"), "POST", {}, "next"},
                                   [&](const HttpResponse& r) { second = text(r); }));
    }));
    for (int i = 0; i < 1000 && second.empty(); ++i) {
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(second, "|next");
}

TEST(HttpClient, PercentEncodesAllButUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"abc-XYZ_0.9~", "abc-XYZ_0.9~"}, Case{"a b&c=d", "a%20b%26c%3Dd"},
                          Case{"starter-ocean/../x", "starter-ocean%2F..%2Fx"},
                          Case{"\xc3\xa9", "%C3%A9"}, Case{"", ""}}) {
        EXPECT_EQ(HttpClient::percent_encode(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace mb
