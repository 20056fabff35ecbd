// What the service sends and what lies in the per-user folder are taken as untrusted: answers of
// any size are read off the frame while the slot stays taken, a redirect is no success, a token
// of any other form is never held nor sent, and a pipe planted as a file never blocks a start.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "online/ql_text.hpp"
#include "platform/io/files.hpp"
#include "platform/ui/utf8.hpp"
#include "tests/online/online_game.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::QlAnswer;
using testing::run_until;
using testing::settle;

// The line break inside this value would begin a header line of its own if the token were written
// unchecked into a request, so a header named X-Injected at the server shows that it was sent.
constexpr const char* kInjected = "abc\r\nX-Injected: yes";

// Gives well-formed JSON of `bytes` + 12 characters, so a test that uses it meets a large answer
// and not a broken one.
std::string huge_error(std::size_t bytes) {
    return R"({"error":")" + std::string(bytes, 'e') + "\"}";
}

class UntrustedAnswers : public testing::QlOnlineTest {
  protected:
    // The listed routes get a default answer, which a test overrides by scripting its own. Pack
    // downloads are held, so they stay unanswered until the destructor lets them go.
    UntrustedAnswers() {
        for (const char* route : {"/me/library", "/packs", "/save", "/auth/logout"})
            server.script(route, {QlAnswer{}});
        server.hold("/download/pack");
    }
    // Runs before the base's members are destroyed, so no download is still held when the server
    // goes.
    ~UntrustedAnswers() override { server.release(); }

    // Frames until the answer has left the HTTP client; the channel's slot must still be taken
    // then, by the answer being read off the frame.
    static void expect_read_off_the_frame(GameHarness& h, const std::string& pending) {
        Main& g = h.game();
        // Both checks below must follow this wait with no frame between: a further frame could
        // take in the finished answer and free the slot. A failed wait leaves only this helper,
        // and the calling test goes on.
        ASSERT_TRUE(run_until(
            h, [&] { return !g.ql_http->busy(); }, std::chrono::seconds(20)));
        EXPECT_EQ(g.ql_pending_request, pending) << "the answer was handled on the frame";
        EXPECT_TRUE(h.platform().background().busy());
    }

    // `from` is a count of seen requests taken earlier, so it can't exceed the present count. The
    // list is fetched once because both iterators must belong to the same container.
    std::vector<testing::QlSeenRequest> requests_since(std::size_t from) const {
        const auto seen = server.seen();
        return {seen.begin() + static_cast<std::ptrdiff_t>(from), seen.end()};
    }
};

TEST_F(UntrustedAnswers, LargeAnswersAreReadOffTheFrameInTheChannelsOrder) {
    struct Case {
        const char* what;
        const char* route;
        QlAnswer answer;
        std::string status_begins;
    };
    // Each case has its own game, and its route decides which call starts the request: "/save"
    // uploads, the other syncs the library. 4u << 20 is 4,194,304 bytes of error text.
    for (const Case& c : {
             Case{"a save upload answered with a 4 MB error text",
                  "/save",
                  {400, huge_error(4u << 20)},
                  "HTTP 400: eeee"},
             Case{"a library of 2,000 entries",
                  "/me/library",
                  {200, testing::library_answer(2000)},
                  ""},
         }) {
        SCOPED_TRACE(c.what);
        server.script(c.route, {c.answer});
        auto h = start_game(server.base());
        Main& g = h->game();
        // Set directly, so the case needs no login exchange before its request.
        g.ql_token = "token-of-the-test";
        const bool upload = std::string(c.route) == "/save";
        if (upload) {
            g._ql_upload_cloud_save();
        } else {
            g._ql_sync_library();
        }
        expect_read_off_the_frame(*h, upload ? "save_post" : "library");
        if (upload) {
            ASSERT_TRUE(settle(*h));
            EXPECT_TRUE(g.ql_last_status.starts_with(c.status_begins)) << g.ql_last_status;
            // The prefix "HTTP 400: " takes 10 of the 13 extra characters, which leaves 3 beyond
            // the shown service text. The length is counted in characters, not bytes.
            EXPECT_LE(mb::utf8_length(g.ql_last_status), kMaxShownServiceChars + 13);
            EXPECT_EQ(g.message_label->text, g.ql_last_status);
        } else {
            // Waits for one late entry of the list instead of for the whole game to settle, since
            // the fixture holds the download route.
            EXPECT_TRUE(run_until(*h, [&] { return g._get_pack("pack-1999") != nullptr; }));
        }
        // Puts the default answer back, so that the game of the next case doesn't meet this one's
        // error on its own saves.
        server.script(c.route, {QlAnswer{}});
    }
}

TEST_F(UntrustedAnswers, AnErrorOfMegabytesAtStartIsReadOffTheFrame) {
    server.script("/health", {{500, huge_error(4u << 20)}});
    testing::HarnessOptions options;
    options.ql_api_base = server.base();
    // The harness is built here without start_game, because the request under test is the one the
    // start itself makes and it must still be pending when the helper looks.
    GameHarness h(options);
    expect_read_off_the_frame(h, "health");
    ASSERT_TRUE(settle(h));
    Main& g = h.game();
    EXPECT_FALSE(g.ql_use_query_routes) << "a JSON error is no reason to switch";
    EXPECT_TRUE(g.ql_last_status.starts_with("HTTP 500: eeee")) << g.ql_last_status.substr(0, 40);
    EXPECT_EQ(g.message_label->text, g.ql_last_status);
    EXPECT_LE(mb::utf8_length(g.ql_last_response_excerpt), 223u);
}

TEST_F(UntrustedAnswers, ARedirectThatIsNotFollowedIsAFailure) {
    // The body is a valid library with one pack, so only the status can make the sync fail. It has
    // no error text, and the shown status falls back to "Server error".
    server.script("/me/library", {{302, R"({"ok":true,"owned_packs":[{"slug":"sea"}]})"}});
    auto h = start_game(server.base());
    Main& g = h->game();
    g.ql_token = "token-of-the-test";
    g._ql_sync_library();
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(g.ql_last_http_code, 302);
    EXPECT_EQ(g.ql_last_status, "HTTP 302: Server error");
    EXPECT_EQ(g.message_label->text, "HTTP 302: Server error");
    EXPECT_EQ(g._get_pack("sea"), nullptr);
    EXPECT_FALSE(g.ql_use_query_routes);
}

TEST_F(UntrustedAnswers, AnEndlessAnswerIsCutAndItsExcerptComesFromItsFirstBytes) {
    // The last field asks for 1 << 30 = 1,073,741,824 bytes behind this opening. The JSON is never
    // closed, so the token has to be masked in the raw text, without a parse.
    server.script("/me/library", {{200, R"({"ok":true,"token":"canary-4410","owned_packs":[)",
                                   "application/json", std::size_t{1} << 30}});
    auto h = start_game(server.base());
    Main& g = h->game();
    g.ql_token = "token-of-the-test";
    g._ql_sync_library();
    ASSERT_TRUE(settle(*h));
    // The status was 200, yet a body that is cut short counts as a failed transfer and not as an
    // answer.
    EXPECT_TRUE(g.ql_last_status.starts_with("Network error")) << g.ql_last_status;
    EXPECT_TRUE(g.ql_last_response_excerpt.starts_with(R"({"ok":true,"token":"[hidden]")"))
        << g.ql_last_response_excerpt.substr(0, 60);
    EXPECT_TRUE(g.ql_last_response_excerpt.ends_with("xxx..."));
}

TEST(QlExcerpt, ComesFromTheFirstBytesAndMasksTokensThere) {
    const std::string tail(200u << 10, 'x');
    struct Case {
        const char* what;
        std::string body;
        std::string begins;
    };
    // None of the three bodies parses as a whole or is short: the first has stray brackets after
    // 204,800 filler characters, the second hides its token's closing quote behind as many, and
    // the third puts 102,400 spaces before its text.
    for (const Case& c : {
             Case{"JSON broken far after the token",
                  R"({"token":"sekrit-1","note":")" + tail + "\"} ]]",
                  R"({"token":"[hidden]","note":"xxx)"},
             Case{"a token value longer than the bytes read",
                  R"({"note":"a","token":"sekrit-2)" + tail + "\"}",
                  R"({"note":"a","token":"[hidden])"},
             Case{"a long run of white space before the text",
                  std::string(100u << 10, ' ') + "{\"a\"", "{\"a\""},
         }) {
        SCOPED_TRACE(c.what);
        const std::string excerpt = Main::_ql_excerpt(c.body);
        EXPECT_TRUE(excerpt.starts_with(c.begins)) << excerpt.substr(0, 60);
        EXPECT_EQ(excerpt.find("sekrit"), std::string::npos);
        EXPECT_LE(mb::utf8_length(excerpt), 223u);
    }
}

TEST_F(UntrustedAnswers, ATokenOfAnyOtherFormIsRefusedAndNeverSent) {
    // One token for each kind of refusal: a line break, a length of 1,048,576 characters, a space,
    // and nothing at all.
    for (const std::string& token : {std::string(kInjected), std::string(1u << 20, 't'),
                                     std::string("two words"), std::string()}) {
        SCOPED_TRACE(token.substr(0, 12));
        server.script(
            "/auth/login",
            {{200, mb::to_compact_text(
                       mb::Json{{"ok", true}, {"token", token}, {"user", {{"email", "a@b.c"}}}})}});
        auto h = start_game(server.base());
        Main& g = h->game();
        g._ql_request("/auth/login", "POST", mb::Json{{"email", "a@b.c"}, {"password", "pw"}},
                      "login");
        ASSERT_TRUE(settle(*h));
        EXPECT_TRUE(g.ql_token.empty());
        EXPECT_EQ(g.message_label->text, "Bad server response. Open Account for details.");
        // Counted after the login has settled, so the loop below looks only at what the game sends
        // once it has refused the token.
        const std::size_t from = server.seen().size();
        g._ql_check_health();
        ASSERT_TRUE(settle(*h));
        for (const auto& request : requests_since(from)) {
            EXPECT_FALSE(request.headers.count("X-Injected"));
            EXPECT_FALSE(request.headers.count("Authorization"));
        }
    }
}

TEST_F(UntrustedAnswers, AVaultItemThatIsNoTokenSignsOutAndLogoutClearsItLocally) {
    testing::TempFolder user;
    {
        auto h = start_game(server.base(), user.path());
        bool stored = false;
        // Storing finishes later through the callback, so frames must run until it reports. The
        // inner scope then ends this game before the next one opens the same folder.
        h->game()._ql_vault().store(kInjected, [&](bool ok) { stored = ok; });
        ASSERT_TRUE(run_until(
            *h, [&] { return stored; }, std::chrono::seconds(10)));
    }
    const std::size_t from = server.seen().size();
    auto h = start_game(server.base(), user.path());
    Main& g = h->game();
    EXPECT_TRUE(g.ql_token.empty());
    // Without this, the loop would pass even if the second start had sent nothing.
    ASSERT_FALSE(requests_since(from).empty());
    for (const auto& request : requests_since(from)) {
        EXPECT_FALSE(request.headers.count("X-Injected")) << request.route;
        EXPECT_FALSE(request.headers.count("Authorization")) << request.route;
    }
    // However a token of that form got here, Logout signs out without sending it.
    g.ql_token = kInjected;
    const std::size_t before_logout = server.seen().size();
    g._ql_logout();
    // Checked before any frame runs: the token is cleared within the call itself. Settling
    // afterwards gives a logout request time to show up, if one had been queued.
    EXPECT_TRUE(g.ql_token.empty());
    EXPECT_EQ(g.ql_last_status, "Logged out; local mode");
    ASSERT_TRUE(settle(*h));
    EXPECT_TRUE(requests_since(before_logout).empty());
}

// A pipe where a file is expected: a reader that waits on it is let go by the watch, which
// then tells that it had to.
class PlantedPipe {
  public:
    explicit PlantedPipe(std::filesystem::path path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
        // Started last, once the pipe exists. It sleeps in steps of 5 ms so that the destructor's
        // join returns quickly, and for 4 seconds it leaves the pipe alone, so a reader that waits
        // is really held up.
        watch_ = std::thread([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            while (!stop_ && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A writer that comes and goes ends a waiting open and its reads.
            while (!stop_) {
                // Opening a pipe for writing with O_NONBLOCK fails while no reader has it open, so
                // a valid descriptor proves that someone is there. The loop goes on after a hit,
                // because the start may open the pipe again.
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    blocked_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PlantedPipe() {
        // The flag must be set before the join, or the watch would never leave its second loop.
        stop_ = true;
        watch_.join();
    }
    bool blocked() const { return blocked_; }

  private:
    std::filesystem::path path_;
    // Both flags are atomic because the watch and the test's thread use them at the same time.
    std::atomic<bool> stop_ = false;
    std::atomic<bool> blocked_ = false;
    std::thread watch_;
};

TEST_F(UntrustedAnswers, APipePlantedAsAFileNeverBlocksTheStart) {
    for (const char* name : {"quillory_account.json", "quillory_token.sealed",
                             "quillory_device_id.txt", "marbleton_save.json"}) {
        SCOPED_TRACE(name);
        testing::TempFolder user;
        // Declared before the game, so the watch outlives it and can still free a reader during
        // the game's shutdown. A start that waits thus fails the check below after some 4 seconds
        // instead of hanging the run.
        PlantedPipe pipe(user.path() / name);
        auto h = start_game(server.base(), user.path());
        Main& g = h->game();
        EXPECT_FALSE(pipe.blocked()) << "the start waited on the pipe";
        EXPECT_TRUE(g.ql_token.empty());
        EXPECT_EQ(g.ql_last_status, "Connected to Quillory (clean URL)");
    }
}

}  // namespace
}  // namespace marbleton
