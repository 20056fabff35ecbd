// The service channel against a scripted service on 127.0.0.1: how each kind of answer is
// classified and reported, the lasting switch to query routes, the request's headers, body and
// URL forms, the excerpt, and the requests that are refused or cannot start.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/files.hpp"
#include "tests/online/ql_scripted_server.hpp"

namespace marbleton {
namespace {

using testing::html_answer;
using testing::QlAnswer;
using testing::QlOnlineTest;
using testing::run_until;
using testing::run_until_ql_idle;

// Reads the label as it stands now, so a message that was replaced before the call can't be seen.
// Tests that care about an earlier message have to stop the game at that moment.
std::string toast(testing::GameHarness& harness) {
    return harness.game().message_label->text;
}

// A file that can't be read comes back as empty text, so a search in it finds nothing instead of
// failing. A check that a setting is absent therefore also passes when no file was written.
std::string account_file(testing::GameHarness& harness) {
    return mb::read_file_text(harness.user_dir() / "quillory_account.json").value_or("");
}

// Adds nothing to the base fixture, whose scripted server and start_game the tests below use.
class QlChannel : public QlOnlineTest {};

// One health check (signed in where the case says so) against one scripted route.
struct AnswerCase {
    const char* name;
    std::vector<QlAnswer> clean;  // answers of the clean route
    QlAnswer query;               // the answer through index.php
    // Set for the 401 and 403 cases, where the point is whether the token outlives the answer.
    bool signed_in;
    const char* status;  // the status line afterwards
    // Kept apart from the status because the two can differ: on success the status names the route
    // mode, and for an unreadable answer the status carries the excerpt while the toast points to
    // the Account view.
    const char* toast;
    bool query_routes;  // the mode afterwards
    bool still_signed_in;
};

// The cases pin which rule wins when several could apply. A 500 with an HTML body switches routes,
// while a 500 with a JSON body is reported as an error, so the form of the body counts before that
// code. A 404 or 405 switches even with a JSON body, but once the query route is in use a 404 is a
// plain error, which keeps the channel from switching again. A 401 drops the token and a 403 keeps
// it.
TEST_F(QlChannel, ClassifiesEachAnswerInOrder) {
    // A default-built answer passes as a healthy reply, so it serves for start-up and for the
    // route a case doesn't examine.
    const QlAnswer ok{};
    const std::vector<AnswerCase> cases = {
        {"json 404 switches to query routes",
         {{404, R"({"error":"gone"})"}},
         ok,
         false,
         "Connected to Quillory (index.php fallback)",
         "Quillory connected.",
         true,
         false},
        {"405 switches",
         {{405, "{}"}},
         ok,
         false,
         "Connected to Quillory (index.php fallback)",
         "Quillory connected.",
         true,
         false},
        {"html 200 switches",
         {html_answer(200)},
         ok,
         false,
         "Connected to Quillory (index.php fallback)",
         "Quillory connected.",
         true,
         false},
        {"html 500 switches as non-JSON",
         {html_answer(500)},
         ok,
         false,
         "Connected to Quillory (index.php fallback)",
         "Quillory connected.",
         true,
         false},
        {"json 500 is an error",
         {{500, R"({"error":"Database down"})"}},
         ok,
         false,
         "HTTP 500: Database down",
         "HTTP 500: Database down",
         false,
         false},
        {"json 500 without error",
         {{500, R"({"ok":false})"}},
         ok,
         false,
         "HTTP 500: Server error",
         "HTTP 500: Server error",
         false,
         false},
        {"401 signs out",
         {{401, R"({"error":"Token revoked"})"}},
         ok,
         true,
         "Logged out; local mode",
         "Logged out; local mode",
         false,
         false},
        {"403 keeps the account",
         {{403, R"({"ok":false})"}},
         ok,
         true,
         "HTTP 403: Authentication required",
         "HTTP 403: Authentication required",
         false,
         true},
        {"403 with its error",
         {{403, R"({"error":"Age check"})"}},
         ok,
         true,
         "HTTP 403: Age check",
         "HTTP 403: Age check",
         false,
         true},
        {"error without ok",
         {{200, R"({"error":"Maintenance"})"}},
         ok,
         false,
         "HTTP 200: Maintenance",
         "HTTP 200: Maintenance",
         false,
         false},
        {"ok false without error succeeds",
         {{200, R"({"ok":false})"}},
         ok,
         false,
         "Connected to Quillory (clean URL)",
         "Quillory connected.",
         false,
         false},
        {"a non-text error reads as JSON",
         {{422, R"({"error":{"field":"email"}})"}},
         ok,
         false,
         R"(HTTP 422: {"field":"email"})",
         R"(HTTP 422: {"field":"email"})",
         false,
         false},
        {"query route 404 with JSON",
         {html_answer(200)},
         {404, R"({"error":"No such route"})"},
         false,
         "HTTP 404: No such route",
         "HTTP 404: No such route",
         true,
         false},
        {"query route 404 without JSON",
         {html_answer(200)},
         html_answer(404),
         false,
         "Bad server response: HTTP 404 \u2014 <!doctype html><html><body>Not "
         "here</body></html>",
         "Bad server response. Open Account for details.",
         true,
         false},
    };
    // Each case gets its own game, because a switch to query routes or a sign-out would otherwise
    // carry over into the next one.
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The game checks the server as it starts. Both routes answer well at that point, so the
        // start-up check neither uses up the case's answer nor changes the route mode before the
        // case begins.
        server.script("/health", {ok});
        server.script_query_route("/health", {ok});
        auto harness = start_game(server.base());
        Main& g = harness->game();
        // The account is set directly in the fields, after start-up, so no login request is needed
        // and the case's health check is the first one that can carry the token.
        g.ql_token = c.signed_in ? "tok-1" : "";
        g.ql_email = c.signed_in ? "ada@example.com" : "";
        server.script("/health", c.clean);
        server.script_query_route("/health", {c.query});
        // This second check is the one that meets the case's answer. If it switches routes, the
        // wait below covers the re-send too, since the request stays pending through it.
        g._ql_check_health();
        ASSERT_TRUE(run_until_ql_idle(*harness));
        EXPECT_EQ(g.ql_last_status, c.status);
        EXPECT_EQ(toast(*harness), c.toast);
        EXPECT_EQ(g.ql_use_query_routes, c.query_routes);
        EXPECT_EQ(!g.ql_token.empty(), c.still_signed_in);
        // The mode in memory and the mode on disk have to agree. The search is for exact text, so
        // it depends on the single space after the colon in the written file.
        EXPECT_EQ(account_file(*harness).find("\"use_query_routes\": true") != std::string::npos,
                  c.query_routes);
    }
}

// Nothing of the first frame needs libcurl: the game loads it on background work once that frame
// is up, and the server check goes out then.
TEST_F(QlChannel, TheServerCheckWaitsForTheHttpLibraryLoadedAfterTheFirstFrame) {
    // Loading belongs to the process, not to one game. Once another test has loaded the library,
    // the state before loading can't be observed here.
    if (mb::HttpClient::transport_loaded())
        GTEST_SKIP() << "an earlier test of this process loaded it";
    testing::HarnessOptions options;
    options.ql_api_base = server.base();
    // Leaves the library unloaded when the harness is built, so the checks right below see the
    // game while loading is still going on and no request has been made.
    options.http_loaded_first = false;
    testing::GameHarness harness(options);
    const Main& g = harness.game();
    EXPECT_TRUE(g.ql_transport_loading);
    EXPECT_FALSE(mb::HttpClient::transport_loaded());
    EXPECT_TRUE(g.ql_pending_request.empty());
    // Loading runs in the background, so the test polls the flag for up to ten seconds instead of
    // counting frames.
    ASSERT_TRUE(run_until(
        harness, [&g] { return !g.ql_transport_loading; }, std::chrono::seconds(10)));
    EXPECT_TRUE(run_until_ql_idle(harness));
    // Exactly one request shows that the postponed check was neither lost nor sent twice.
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].route, "/health");
}

TEST_F(QlChannel, TransportFailuresAreReportedWithTheUrl) {
    // Port 1 has no listener on a test machine: the connection is refused at once.
    auto harness = start_game("http://127.0.0.1:1/quillory/api/v1");
    Main& g = harness->game();
    // No check is called here: the failure comes from the start-up check. The status joins the
    // text for the transport result with the full URL that was tried.
    EXPECT_EQ(g.ql_last_status,
              "Cannot connect to server. URL: http://127.0.0.1:1/quillory/api/v1/health");
    // Zero stands for no HTTP answer at all, which tells this case apart from an error the server
    // reported.
    EXPECT_EQ(g.ql_last_http_code, 0);
    EXPECT_FALSE(g.ql_use_query_routes) << "a transport failure is no reason to switch";
}

TEST_F(QlChannel, TheSwitchToQueryRoutesResendsOnceAndLastsAfterARestart) {
    server.script("/health", {{404, R"({"error":"gone"})"}});
    server.script_query_route("/health", {QlAnswer{}});
    // The hold has to be in place before the game exists, because the start-up check is the
    // request under test.
    server.hold("/health");
    // Declared outside the inner block so that the folder outlives the first game and the second
    // one can read what was saved in it.
    testing::TempFolder user;
    {
        testing::HarnessOptions options;
        options.ql_api_base = server.base();
        options.user_dir = user.path();
        testing::GameHarness harness(options);
        Main& g = harness.game();
        // The clean request answers; the re-send waits while the test looks at the game.
        ASSERT_TRUE(run_until(harness, [&] { return !server.seen().empty(); }));
        // Lets a single answer through. Releasing everything here could let the re-send finish and
        // overwrite the toast and the pending request before they are checked.
        server.release_one();
        ASSERT_TRUE(run_until(harness, [&] { return g.ql_use_query_routes; }));
        EXPECT_EQ(toast(harness),
                  "API route returned HTTP 404. Retrying with index.php route mode.");
        EXPECT_EQ(g.ql_pending_request, "health") << "the same request is in flight again";
        // The switch is written to disk while the re-send is still unanswered, so it lasts
        // whatever the second answer turns out to be.
        EXPECT_NE(account_file(harness).find("\"use_query_routes\": true"), std::string::npos);
        server.release();
        ASSERT_TRUE(run_until_ql_idle(harness));
        EXPECT_EQ(g.ql_last_status, "Connected to Quillory (index.php fallback)");
        // The whole route goes into one query parameter, so its slash is encoded: /health becomes
        // %2Fhealth.
        EXPECT_EQ(g.ql_last_url, server.base() + "/index.php?route=%2Fhealth");
    }
    const auto first_run = server.seen();
    // Two requests in all, the clean one and one re-send. A third would mean that the switch
    // repeats.
    ASSERT_EQ(first_run.size(), 2u);
    EXPECT_FALSE(first_run[0].query_route);
    EXPECT_TRUE(first_run[1].query_route);
    EXPECT_EQ(first_run[1].target,
              std::string(testing::QlScriptedServer::kApiPath) + "/index.php?route=%2Fhealth");

    // Starting on the same user folder makes this a restart: the saved account file is what
    // carries the route mode over.
    auto restarted = start_game(server.base(), user.path());
    EXPECT_TRUE(restarted->game().ql_use_query_routes);
    const auto all = server.seen();
    // The two requests of the first run plus one here. Starting in clean mode would put a clean
    // request at index 2.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[2].query_route) << "the next run starts in query route mode";
}

TEST_F(QlChannel, PackDownloadsAreNeverReadAsJson) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    server.script("/download/pack", {{500, R"({"error":"Storage offline"})"}});
    g._ql_request("/download/pack?slug=ocean", "GET", mb::Json::object(), "download_pack", "ocean");
    ASSERT_TRUE(run_until_ql_idle(*harness));
    // The body appears as a raw excerpt, braces included. The health check in the table above
    // takes the error member out of the same kind of body, so the request's tag decides how an
    // answer is read.
    EXPECT_EQ(g.ql_last_status,
              "Pack download failed: HTTP 500 \u2014 {\"error\":\"Storage offline\"}");
    // The toast stops at the status code, and the body goes into the status line alone.
    EXPECT_EQ(toast(*harness), "Pack download failed: HTTP 500");

    // An archive answer (it does not begin with "{") is no reason to switch routes.
    server.script("/download/pack", {{200, std::string("PK\x03\x04junk", 8), "application/zip"}});
    g._ql_request("/download/pack?slug=ocean", "GET", mb::Json::object(), "download_pack", "ocean");
    ASSERT_TRUE(run_until_ql_idle(*harness));
    EXPECT_FALSE(g.ql_use_query_routes);
    // The first download left 500 here, so 200 proves that the second answer was taken in and that
    // the check on the route mode isn't passing for lack of an answer.
    EXPECT_EQ(g.ql_last_http_code, 200);
}

TEST_F(QlChannel, HeadersBodyAndMethodAsSent) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // Comparing whole vectors fixes the order of the headers as well as their text.
    EXPECT_EQ(g._ql_headers(false),
              (std::vector<std::string>{"Accept: application/json",
                                        "User-Agent: QuilloryOstrel/marbleton"}));
    g.ql_token = "tok-42";
    // Two things changed since the call above, the flag and the token, and two headers are added.
    // The start-up GET checked at the end was sent without a token and shows neither of them.
    EXPECT_EQ(g._ql_headers(true),
              (std::vector<std::string>{
                  "Accept: application/json", "User-Agent: QuilloryOstrel/marbleton",
                  "Content-Type: application/json", "Authorization: Bearer tok-42"}));

    server.script("/save", {{200, R"({"ok":true})"}});
    // The keys are given out of order on both levels, save before app_slug and b before a, so that
    // the body check below can show the order in which they are sent.
    g._ql_request("/save", "POST", mb::Json{{"save", {{"b", 2}, {"a", "x y"}}}, {"app_slug", "m"}},
                  "save_post");
    ASSERT_TRUE(run_until_ql_idle(*harness));
    EXPECT_EQ(g.ql_last_status, "Cloud save updated");
    EXPECT_EQ(toast(*harness), "Cloud save updated");
    const auto seen = server.seen();
    const testing::QlSeenRequest& post = seen.back();
    EXPECT_EQ(post.method, "POST");
    // Keys go out sorted on both levels and without spaces between them, while the space inside
    // the value "x y" stays.
    EXPECT_EQ(post.body, R"({"app_slug":"m","save":{"a":"x y","b":2}})");
    // A missing header yields a visible marker, so a failed comparison shows that it was absent
    // and not merely empty.
    const auto header = [&](const char* name) {
        auto found = post.headers.find(name);
        return found == post.headers.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(header("Accept"), "application/json");
    EXPECT_EQ(header("User-Agent"), "QuilloryOstrel/marbleton");
    EXPECT_EQ(header("Content-Type"), "application/json");
    EXPECT_EQ(header("Authorization"), "Bearer tok-42");

    // A GET carries no body and no content type; the start-up check had no token.
    EXPECT_EQ(seen.front().method, "GET");
    EXPECT_EQ(seen.front().body, "");
    EXPECT_EQ(seen.front().headers.count("Content-Type"), 0u);
    EXPECT_EQ(seen.front().headers.count("Authorization"), 0u);
}

TEST_F(QlChannel, UrlFormsOfBothRouteModes) {
    testing::GameHarness harness;
    Main& g = harness.game();
    g.ql_api_base = "https://q.example/quillory/api/v1";
    struct Case {
        const char* route;
        const char* clean;
        const char* query;
    };
    for (const Case& c : {
             // A missing leading slash is added in both modes. In query mode the path is encoded,
             // slashes and spaces included, while the part after the question mark is joined with
             // an ampersand just as it is: slug=starter%20ocean isn't encoded a second time. An
             // empty query, as in /me/library?, adds no parameter. The clean form leaves a space
             // in the path untouched.
             Case{"/health", "/health", "/index.php?route=%2Fhealth"},
             Case{"health", "/health", "/index.php?route=%2Fhealth"},
             Case{"/packs?app=marbleton", "/packs?app=marbleton",
                  "/index.php?route=%2Fpacks&app=marbleton"},
             Case{"/download/pack?slug=starter%20ocean", "/download/pack?slug=starter%20ocean",
                  "/index.php?route=%2Fdownload%2Fpack&slug=starter%20ocean"},
             Case{"/me/library?", "/me/library?", "/index.php?route=%2Fme%2Flibrary"},
             Case{"/auth/log in", "/auth/log in", "/index.php?route=%2Fauth%2Flog%20in"},
         }) {
        // Set on each round, because the previous route leaves the flag on true.
        g.ql_use_query_routes = false;
        EXPECT_EQ(g._ql_build_url(c.route), g.ql_api_base + c.clean) << c.route;
        EXPECT_EQ(g._ql_route_mode_label(), "clean URL");
        g.ql_use_query_routes = true;
        EXPECT_EQ(g._ql_build_url(c.route), g.ql_api_base + c.query) << c.route;
        EXPECT_EQ(g._ql_route_mode_label(), "index.php fallback");
    }
}

// The limit is 220 characters, followed by three dots if something was cut. String values of
// members named token are masked at any depth, while a null token, or the word token used as a
// value, stays.
TEST_F(QlChannel, ExcerptMasksTokensFoldsLinesAndCuts) {
    const std::string long_body = std::string(100, 'a') + "\r\n" + std::string(98, 'b') + "\n" +
                                  std::string(99, 'c');  // 300 characters
    struct Case {
        std::string body;
        std::string excerpt;
    };
    for (
        const Case& c : {
            // Carriage return and line feed each become one space, and runs of spaces aren't
            // merged: 100 + 2 + 98 + 1 makes 201 characters, which leaves room for 19 of the 99
            // c's before the cut at 220. Length is counted in characters, not bytes: in the later
            // case of 219 x's and two accented letters, the first letter is the 220th character
            // and is kept whole, and the second is cut.
            Case{long_body, std::string(100, 'a') + "  " + std::string(98, 'b') + " " +
                                std::string(19, 'c') + "..."},
            Case{"  short\nanswer \r\n", "short answer"},
            Case{std::string(220, 'x'), std::string(220, 'x')},
            Case{std::string(221, 'x'), std::string(220, 'x') + "..."},
            Case{std::string(219, 'x') + "\xc3\xa9\xc3\xa9", std::string(219, 'x') + "\xc3\xa9..."},
            Case{R"({"ok":true,"token":"sekrit-canary","user":{"token":"other"}})",
                 R"({"ok":true,"token":"[hidden]","user":{"token":"[hidden]"}})"},
            Case{R"({"ok": true})", R"({"ok": true})"},
            // Only the token's value changes: spacing, order and escapes stay as received.
            Case{
                "{ \"user\" : {\"name\":\"A\\u00e9\", \"token\" :\n \"in\\\"ner\"},\n"
                " \"token\":\"top\", \"ok\": true }",
                R"({ "user" : {"name":"A\u00e9", "token" :  "[hidden]"},  "token":"[hidden]", "ok": true })"},
            // A member named token that holds no string, and a token only as a value.
            Case{R"({"token":null,"note":"token","list":[{"token":"x"}]})",
                 R"({"token":null,"note":"token","list":[{"token":"[hidden]"}]})"},
            Case{"", ""},
        }) {
        // The failure message shows the first 40 bytes of the body, enough to tell the cases apart
        // without printing hundreds of letters.
        EXPECT_EQ(Main::_ql_excerpt(c.body), c.excerpt) << c.body.substr(0, 40);
    }
    // Answers the channel takes in with their bad characters replaced: a byte that is not
    // UTF-8, or an escaped lone surrogate, before the token.
    for (const std::string& body :
         {std::string(R"({"user":{"name":"A)") + "\xff" + R"("},"token":"sekrit"})",
          std::string(R"({"user":{"name":"\ud800"},"token":"sekrit"})")}) {
        // Neither body is valid to a strict JSON reader. If the masking gave up whenever such a
        // reader fails, the token would come through in plain text.
        const std::string excerpt = Main::_ql_excerpt(body);
        EXPECT_EQ(excerpt.find("sekrit"), std::string::npos) << excerpt;
        // Finding the mask proves that the excerpt reaches as far as the token. An empty or
        // shortened excerpt would pass the check above without any masking.
        EXPECT_NE(excerpt.find("\"token\":\"[hidden]\""), std::string::npos) << excerpt;
    }
}

TEST_F(QlChannel, TheExcerptOfASignInAnswerHidesTheToken) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    server.script("/auth/login", {{200, R"({"ok":true,"token":"canary-7731","user":{}})"}});
    server.script("/me/library", {{200, R"({"ok":true,"packs":[]})"}});
    g._ql_request("/auth/login", "POST", mb::Json{{"email", "a@b.c"}, {"password", "pw"}}, "login");
    // Waits for the token and not for an idle channel, because a later answer could replace the
    // excerpt before it is examined.
    ASSERT_TRUE(run_until(*harness, [&] { return g.ql_token == "canary-7731"; }));
    // Searches for part of the token, so an excerpt that shows just its beginning fails as well.
    EXPECT_EQ(g.ql_last_response_excerpt.find("canary"), std::string::npos);
}

TEST_F(QlChannel, ABusyChannelRefusesAndARequestThatCannotStartLeavesItIdle) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // Keeps the next health check unanswered, which holds the channel busy for the steps that
    // follow.
    server.hold("/health");
    g._ql_check_health();
    EXPECT_EQ(g.ql_pending_request, "health");
    EXPECT_EQ(g.ql_last_status, "Connecting: health");
    // A direct request on a busy channel is refused with a message and isn't queued: after the
    // release the server has still seen two requests.
    g._ql_request("/save", "POST", mb::Json::object(), "save_post");
    EXPECT_EQ(toast(*harness), "Server request already running: health");
    EXPECT_EQ(g.ql_pending_request, "health") << "the second request is dropped";
    // Clears the toast first. Otherwise the refusal above would still be showing, and silence
    // couldn't be told from a repeated message.
    g._show_message("", 1.0f);
    g._ql_check_health();
    EXPECT_EQ(toast(*harness), "") << "a health check while busy does nothing";
    server.release();
    ASSERT_TRUE(run_until_ql_idle(*harness));
    EXPECT_EQ(server.seen().size(), 2u) << "the start-up check and the one above";

    // A URL that is no URL cannot start: the channel stays idle and the queue waits.
    g.ql_api_base = "no base at all";
    // An entry in the queue makes it visible whether a failed start goes on to the next download.
    // It has to be there unchanged afterwards.
    g.ql_download_queue = {"ocean"};
    g._ql_check_health();
    EXPECT_EQ(g.ql_last_status, "Request failed to start: 3");
    EXPECT_EQ(toast(*harness), "Request failed to start: 3");
    // A failed start must not leave its tag behind, since a pending tag makes the channel refuse
    // later requests.
    EXPECT_TRUE(g.ql_pending_request.empty());
    EXPECT_EQ(g.ql_download_queue, std::vector<std::string>{"ocean"});
}

TEST_F(QlChannel, BeforeSetUpTheClientIsNotReady) {
    testing::HarnessOptions options;
    options.start = false;
    testing::GameHarness harness(options);
    Main& g = harness.game();
    // The user interface is built by hand because the refusal is shown in the message label, while
    // the rest of the start-up is left out.
    g._build_ui();
    g._ql_request("/health", "GET", mb::Json::object(), "health");
    EXPECT_EQ(toast(harness), "Quillory client is not ready.");
    EXPECT_TRUE(g.ql_pending_request.empty());
}

TEST_F(QlChannel, CredentialsTravelOnlyEncryptedOrOnLoopback) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // The game started on a loopback address over plain HTTP, which is accepted. The same scheme
    // with another host name is what gets refused from here on.
    g.ql_api_base = "http://quillory.example/quillory/api/v1";
    // No token is set yet, so the password in the body alone is enough for the refusal.
    g._ql_request("/auth/login", "POST", mb::Json{{"password", "pw"}}, "login");
    EXPECT_EQ(toast(*harness), "Not sent: the Quillory server must use HTTPS.");
    EXPECT_TRUE(g.ql_pending_request.empty());
    // Now the reverse case: a health check has no password to send, but the token is reason enough
    // to hold it back.
    g.ql_token = "tok";
    g._ql_check_health();
    EXPECT_TRUE(g.ql_pending_request.empty()) << "the token would go in the clear";
    // The last URL is still that of the start-up check, so neither refused request got as far as
    // recording its own.
    EXPECT_EQ(g.ql_last_url, server.base() + "/health") << "nothing new was started";
}

TEST_F(QlChannel, ThePasswordIsForgottenOnceItsRequestIsAnswered) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // Through a switch to query routes the password goes out twice, then is dropped.
    server.script("/auth/login", {{404, "{}"}});
    server.script_query_route("/auth/login", {{401, R"({"error":"Wrong password"})"}});
    g._ql_request("/auth/login", "POST", mb::Json{{"email", "a@b.c"}, {"password", "pw-1"}},
                  "login");
    ASSERT_TRUE(run_until_ql_idle(*harness));
    const auto seen = server.seen();
    // The start-up check, the login on the clean route and its re-send on the query route, in that
    // order.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[1].body.find("pw-1"), std::string::npos);
    // The re-send needs the complete body, so the password may not be dropped when the first
    // answer arrives, only after the final one.
    EXPECT_NE(seen[2].body.find("pw-1"), std::string::npos);
    EXPECT_TRUE(seen[2].query_route);
    // Just the password is removed from the remembered payload. The email stays.
    EXPECT_EQ(g.ql_last_payload, (mb::Json{{"email", "a@b.c"}}));
    // A 401 to a login takes the same path as a 401 to any signed-in request, so the toast is the
    // general one and not the server's own error text.
    EXPECT_EQ(toast(*harness), "Logged out; local mode");
}

TEST_F(QlChannel, TransportResultTexts) {
    struct Case {
        mb::HttpResult result;
        int code;
        const char* text;
    };
    // The first seven results have fixed texts that leave out the code. The last two share a
    // general text with the code added, so too_large with code 63 gives "Network error 63".
    for (const Case& c : {Case{mb::HttpResult::ok, 0, "Success"},
                          Case{mb::HttpResult::cant_connect, 7, "Cannot connect to server"},
                          Case{mb::HttpResult::cant_resolve, 6, "DNS lookup failed"},
                          Case{mb::HttpResult::connection_error, 56, "Connection error"},
                          Case{mb::HttpResult::tls_error, 60, "SSL/TLS handshake failed"},
                          Case{mb::HttpResult::no_response, 52, "No response from server"},
                          Case{mb::HttpResult::timeout, 28, "Request timed out"},
                          Case{mb::HttpResult::too_large, 63, "Network error 63"},
                          Case{mb::HttpResult::failed, 35, "Network error 35"}}) {
        mb::HttpResponse response;
        response.result = c.result;
        response.code = c.code;
        EXPECT_EQ(Main::_ql_result_to_text(response), c.text);
    }
}

}  // namespace
}  // namespace marbleton
