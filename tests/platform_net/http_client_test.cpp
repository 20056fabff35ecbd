// The HTTP client against a real server on 127.0.0.1: answers, request bodies and headers,
// transport failures, the one-request slot, the cap on a received body, the URLs that cannot
// start, percent-encoding, and libcurl loaded only by the first request (or not at all).

#include "platform/net/http_client.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace mb {
namespace {

using namespace std::chrono_literals;

// Serves fixed routes from its own thread for as long as the object lives. A test declares it
// before its client, so the client is destroyed first and the server is still there for any
// request in progress.
class LocalServer {
  public:
    LocalServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hi there", "text/plain");
        });
        // Joins the token header and the body with "|", so one answer shows that both arrived.
        // Without the header the answer starts with "|". The status 201 differs from the usual
        // 200, so a client that merely assumed success would be noticed.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            res.set_content(req.get_header_value("X-Token") + "|" + req.body, "text/plain");
        });
        // Exactly 1000 bytes with the length announced, so the caps of 1000 and 999 used below
        // fall on either side of the limit.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 'x'), "application/octet-stream");
        });
        // No length announced: the cap must hold while the body streams in.
        server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t, httplib::DataSink& sink) {
                                                 // Ten pieces of 100 bytes give the same 1000 bytes
                                                 // as /big, so both routes can share their
                                                 // expectations.
                                                 for (int i = 0; i < 10; ++i)
                                                     sink.write(std::string(100, 'y').data(), 100);
                                                 // Marks the end of the chunked body; until then the
                                                 // server would go on asking the provider for more.
                                                 sink.done();
                                                 return true;
                                             });
        });
        // Answers after 2.5 seconds, well past the one-second timeout that the test sets.
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(2500ms);
            res.set_content("late", "text/plain");
        });
        // The system picks a free port, so test processes running side by side do not collide.
        // port_ is set before the thread starts, so url() can read it without a lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket already listens: connections wait in its backlog until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop() makes the listening loop return and join() waits for that. The thread must be joined
    // before thread_ is destroyed, since destroying a joinable std::thread ends the process.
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
    // The callback writes to these locals by reference, and it runs inside poll() on this same
    // thread, so neither needs a lock.
    HttpResponse answer;
    bool finished = false;
    EXPECT_TRUE(client.request(request, [&](const HttpResponse& r) {
        answer = r;
        finished = true;
        // The slot is already free when the callback runs, which is what lets a callback start the
        // next request.
        EXPECT_FALSE(client.busy());
    }));
    // Even an answer (or a refusal) that is complete at once waits for poll(): a caller that
    // starts a request must never see its completion run inside that call.
    EXPECT_FALSE(finished) << "the callback ran inside request()";
    // A thousand rounds of at least 5 ms allow no less than five seconds, enough for the
    // one-second timeout tested below.
    for (int i = 0; i < 1000 && !finished; ++i) {
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(finished);
    return answer;
}

// Sets the URL only; the method, headers, timeout and body cap keep the defaults of HttpRequest.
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

    // Filled by position: URL, method, header lines, body. The echo route turns this into abc,
    // then "|", then the JSON text.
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
    // A second request is turned away at once, not queued, so its callback must not run later
    // either.
    EXPECT_FALSE(client.request(get(server.url("/hello")), [](const HttpResponse&) { FAIL(); }));
    // Cancelling frees the slot and drops the callback without calling it, as first_done shows.
    client.cancel();
    EXPECT_FALSE(client.busy());
    EXPECT_FALSE(first_done);

    // The same request again, now left to run: it reaches its one-second limit before the server
    // answers. It also shows that the client can be used after a cancel.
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
    // The inner request starts while poll() is still running the outer callback. Its HttpRequest
    // is a temporary that is gone once the call returns, so the transfer cannot depend on the
    // caller's object.
    ASSERT_TRUE(client.request(get(server.url("/hello")), [&](const HttpResponse&) {
        EXPECT_TRUE(client.request({server.url("/echo"), "POST", {}, "next"},
                                   [&](const HttpResponse& r) { second = text(r); }));
    }));
    // An empty string can mean "not yet answered" here because the echo route's answer holds at
    // least the "|".
    for (int i = 0; i < 1000 && second.empty(); ++i) {
        client.poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(second, "|next");
}

TEST(HttpClient, ABodyOverItsCapFailsAsATransportFailure) {
    LocalServer server;
    HttpClient client;
    // One route announces its length and the other does not, so the cap is tested both against a
    // known size and against bytes counted on arrival.
    for (const char* path : {"/big", "/stream"}) {
        SCOPED_TRACE(path);
        HttpRequest request = get(server.url(path));
        // The cap is inclusive: 1000 bytes pass under a cap of 1000 and fail under 999.
        request.max_body_bytes = 1000;
        const HttpResponse whole = run(client, request);
        EXPECT_EQ(whole.result, HttpResult::ok);
        EXPECT_EQ(whole.body.size(), 1000u);
        request.max_body_bytes = 999;
        const HttpResponse over = run(client, request);
        EXPECT_EQ(over.result, HttpResult::too_large);
        EXPECT_EQ(over.code, 63);  // CURLE_FILESIZE_EXCEEDED
        // Only an upper bound, since how much was received before the failure is not fixed; what
        // matters is that nothing beyond the cap is kept.
        EXPECT_LE(over.body.size(), 999u);
    }
    EXPECT_EQ(HttpRequest{}.max_body_bytes, kDefaultMaxBodyBytes);
}

// A large body goes to its file as it arrives and is never kept; the cap holds as before.
TEST(HttpClient, ABodyFileTakesTheBodyAsItArrives) {
    LocalServer server;
    HttpClient client;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("http_body_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "body.bin";
    for (const char* path : {"/big", "/stream"}) {
        SCOPED_TRACE(path);
        HttpRequest request = get(server.url(path));
        // Both routes use the same file, so the size check of 1000 also shows that a new request
        // replaces the old content instead of adding to it.
        request.body_file = file;
        const HttpResponse whole = run(client, request);
        EXPECT_EQ(whole.result, HttpResult::ok);
        EXPECT_TRUE(whole.body.empty());
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written.size(), 1000u);
        // The body itself stays empty, but its beginning is still handed over in body_start; these
        // 1000 bytes fit there whole.
        EXPECT_EQ(whole.body_start, written);
        request.max_body_bytes = 999;
        EXPECT_EQ(run(client, request).result, HttpResult::too_large);
        // file_size throws if the file is absent, so this also relies on the partial file
        // remaining after the failure.
        EXPECT_LE(std::filesystem::file_size(file), 999u);
    }
    // A file that cannot be made, or a link in its place, starts nothing.
    HttpRequest request = get(server.url("/big"));
    // The folder "missing" does not exist, and the client does not create it for the caller.
    request.body_file = folder / "missing/body.bin";
    EXPECT_FALSE(client.request(request, [](const HttpResponse&) { FAIL(); }));
    EXPECT_EQ(client.start_error(), 23);  // CURLE_WRITE_ERROR
    // The link points to a file that does not exist. An ordinary open for writing would follow it
    // and create elsewhere.bin, which the check below rules out.
    std::filesystem::create_symlink(folder / "elsewhere.bin", folder / "link.bin");
    request.body_file = folder / "link.bin";
    EXPECT_FALSE(client.request(request, [](const HttpResponse&) { FAIL(); }));
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere.bin"));
    std::filesystem::remove_all(folder);
}

// A listener that would act as a proxy: it only counts what reaches it.
class CountingListener {
  public:
    CountingListener() {
        // Runs before any route is looked up, so a request is counted whatever its path or method.
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            ++seen_;
            res.set_content("proxied", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~CountingListener() {
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int seen() const { return seen_; }

  private:
    httplib::Server server_;
    int port_ = 0;
    // Atomic because the server's threads increment it while the test's thread reads it.
    std::atomic<int> seen_{0};
    std::thread thread_;
};

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    // Keeps the name as a pointer, so the caller's text must outlive the object, as a string
    // literal does. setenv copies the value, so a temporary will do for that.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { unsetenv(name_); }
    // Not copyable, since the destructor of a copy would unset the variable while the original
    // still needs it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
};

TEST(HttpClient, ProxyVariablesAreIgnored) {
    LocalServer server;
    CountingListener proxy;
    HttpClient client;
    for (const char* variable : {"http_proxy", "ALL_PROXY", "all_proxy"}) {
        SCOPED_TRACE(variable);
        // Declared inside the loop, so each variable is removed before the next one is tried and
        // the three are tested separately.
        const ScopedVariable proxied(variable, proxy.address());
        const ScopedVariable nothing_exempt("NO_PROXY", "");
        const HttpResponse hello = run(client, get(server.url("/hello")));
        EXPECT_EQ(hello.result, HttpResult::ok);
        EXPECT_EQ(text(hello), "hi there");
    }
    // A request sent through the listener would have returned "proxied" and raised this count, so
    // both the text and the zero show a direct connection.
    EXPECT_EQ(proxy.seen(), 0);
}

TEST(HttpClient, UrlsThatCannotStartAndTheirCodes) {
    HttpClient client;
    struct Case {
        const char* url;
        int code;
    };
    // These are libcurl's codes: 3 for a malformed URL and 1 for an unsupported protocol. The last
    // two cases are well-formed URLs whose schemes the client refuses, so a file URL cannot be
    // used to read from the local disk.
    for (const Case& c : {Case{"no url at all", 3}, Case{"", 3}, Case{"ftp://127.0.0.1/x", 1},
                          Case{"file:///etc/passwd", 1}}) {
        EXPECT_FALSE(client.request(get(c.url), [](const HttpResponse&) { FAIL(); })) << c.url;
        EXPECT_EQ(client.start_error(), c.code) << c.url;
        // A request that fails to start must not keep the slot.
        EXPECT_FALSE(client.busy());
    }
}

TEST(HttpClient, TheLibraryLoadsWithTheFirstRequest) {
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already in the process, so
    // the probe does not load it. Loading lasts beyond a single test, so the check means nothing
    // once another test has made a request.
    if (dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << "an earlier test of this process loaded it";
    LocalServer server;
    HttpClient client;
    // Naming a certificate file must not load the library either; the probe after it confirms that
    // only the request does.
    EXPECT_TRUE(client.add_trusted_authorities("/etc/ssl/certs/ca-certificates.crt"));
    EXPECT_EQ(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(text(run(client, get(server.url("/hello")))), "hi there");
    EXPECT_NE(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(HttpClient, WithoutItsLibraryNoRequestStarts) {
    // The function passed in takes the place of the usual loader, and its null result stands for a
    // machine without libcurl.
    HttpClient client([]() -> const LibcurlSymbols* { return nullptr; });
    // The second attempt shows that the failure is reported again in the same way. poll() is
    // called with nothing in progress and must not run the refused callback.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(
            client.request(get("http://127.0.0.1:9/hello"), [](const HttpResponse&) { FAIL(); }));
        EXPECT_EQ(client.start_error(), 2);  // CURLE_FAILED_INIT
        EXPECT_FALSE(client.busy());
        client.poll();
    }
}

TEST(HttpClient, HostsAndWhereSecretsMayGo) {
    struct Case {
        const char* url;
        const char* host;
        bool confidential;
    };
    for (const Case& c :
         {Case{"https://Quillory.Example:8443/api", "quillory.example", true},
          Case{"http://quillory.example/api", "quillory.example", false},
          Case{"http://127.0.0.1:8080/api", "127.0.0.1", true},
          Case{"http://[::1]:8080/api", "::1", true},
          Case{"http://localhost/api", "localhost", true},
          Case{"http://127.0.0.2/api", "127.0.0.2", false},
          Case{"http://localhost.example/api", "localhost.example", false},
          Case{"ftp://127.0.0.1/x", "127.0.0.1", false}, Case{"not a url", "", false}}) {
        EXPECT_EQ(HttpClient::url_host(c.url), c.host) << c.url;
        EXPECT_EQ(HttpClient::is_confidential_url(c.url), c.confidential) << c.url;
    }
}

TEST(HttpClient, PercentEncodesAllButUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Encoding works byte by byte with upper-case hex digits: a space becomes %20, and the two
    // UTF-8 bytes of one accented letter become %C3%A9. The slash is encoded as well, so a name
    // containing "/../" stays a single path segment, though its dots are left as they are.
    for (const Case& c : {Case{"abc-XYZ_0.9~", "abc-XYZ_0.9~"}, Case{"a b&c=d", "a%20b%26c%3Dd"},
                          Case{"starter-ocean/../x", "starter-ocean%2F..%2Fx"},
                          Case{"\xc3\xa9", "%C3%A9"}, Case{"", ""}}) {
        EXPECT_EQ(HttpClient::percent_encode(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace mb
