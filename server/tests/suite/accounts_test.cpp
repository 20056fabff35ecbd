/*
 * Exercises accounts and sessions through the HTTP interface: registering, signing in and out, the
 * limits on what a body may hold, and the ways a session or an address is cut off. The tests are
 * parameterized, so the same expectations hold for each configuration the suite is instantiated
 * with. Most use the fixture's service as it stands; those about expiry and rate limits first call
 * start() with their own flags, and do so before making accounts. Wherever several refusals are
 * possible, the exact status matters, since it shows which check spoke first.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// Counts restart with each window; a test that counts must not straddle two.
void wait_clear_of_window_end(int window) {
    // Counts from the system clock's epoch, taking windows to begin at multiples of their length.
    // With a window of 3600, second 3580 is past 3570, so it sleeps 31 seconds and goes on at
    // second 11 of the next window. Otherwise at least 30 seconds are left, and the counting has
    // to fit into them.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    if (seconds % window > window - 30) std::this_thread::sleep_for(std::chrono::seconds(31));
}

TEST_P(ServiceTest, RegisterLoginLogoutRoundTrip) {
    const Reply registered =
        client().post("/auth/register", registration("Ada@Example.com", "ada"));
    ASSERT_EQ(registered.status, 200) << registered.body;
    EXPECT_EQ(registered.json["ok"], true);
    const std::string first = registered.json["token"];
    EXPECT_EQ(first.size(), 64u);
    // The address comes back as it was typed, while the sign-in below finds the account under a
    // different capitalization.
    EXPECT_EQ(registered.json["user"]["email"], "Ada@Example.com");
    EXPECT_EQ(registered.json["user"]["username"], "ada");
    EXPECT_EQ(registered.json["user"]["display_name"], "Ada");

    const Reply login =
        client().post("/auth/login", login_body("ada@EXAMPLE.com", "correct horse"));
    ASSERT_EQ(login.status, 200) << login.body;
    const std::string second = login.json["token"];
    EXPECT_NE(second, first);
    EXPECT_EQ(login.json["user"]["display_name"], "Ada");

    EXPECT_EQ(client().post("/auth/logout", json::object(), first).status, 200);
    EXPECT_EQ(client().get("/me/library", first).status, 401);
    // A second logout with the same token is refused like any other use of it: the token is dead,
    // and logging out is not a silent success.
    EXPECT_EQ(client().post("/auth/logout", json::object(), first).status, 401);
    EXPECT_EQ(client().get("/me/library", second).status, 200) << "other devices stay signed in";
}

TEST_P(ServiceTest, EmptyDisplayNameBecomesTheUsername) {
    json body = registration("b@example.com", "b_b");
    body["display_name"] = "";
    const Reply reply = client().post("/auth/register", body);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json["user"]["display_name"], "b_b");
}

TEST_P(ServiceTest, RegistrationRefusesBadMembers) {
    struct Case {
        const char* member;
        json value;
        int status;
    };
    // Each row spoils one member of an otherwise good registration. The accented password is seven
    // letters in 14 bytes, so it is too short only if characters are counted and not bytes. 2001
    // is not a leap year, and the year 3000 lies in the future.
    const Case cases[] = {
        {"email", "no-at-sign", 400},
        {"email", "two@@example.com", 400},
        {"email", "@example.com", 400},
        {"email", "a@nodot", 400},
        {"email", "with space@example.com", 400},
        {"email", "", 400},
        {"username", "", 400},
        {"username", "tab\tname", 400},
        {"password", "1234567", 400},
        {"password", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 400},
        {"birthdate", "2000-02-30", 400},
        {"birthdate", "2001-02-29", 400},
        {"birthdate", "2000-13-01", 400},
        {"birthdate", "01-01-2000", 400},
        {"birthdate", "2000-1-1", 400},
        {"birthdate", "3000-01-01", 400},
        {"birthdate", "yesterday", 400},
    };
    for (const Case& c : cases) {
        // The same address and name serve every row because no row may create an account. If one
        // did, later rows could fail with 409 instead of 400.
        json body = registration("c@example.com", "c");
        body[c.member] = c.value;
        const Reply reply = client().post("/auth/register", body);
        EXPECT_EQ(reply.status, c.status) << c.member << " = " << c.value.dump();
        EXPECT_EQ(reply.json["ok"], false);
        EXPECT_TRUE(reply.json["error"].is_string()) << reply.body;
    }
}

TEST_P(ServiceTest, RegistrationAcceptsEdgesOfTheRules) {
    struct Case {
        const char* member;
        json value;
    };
    // The accented password has exactly eight letters, one more than the refused one above.
    // 2000-02-29 is a real day, since 2000 is divisible by 400. The spaced password must stay the
    // first row: the sign-in after the loop uses edge1.
    const Case cases[] = {
        {"password", " pale koala "},  // the ends count, as the game counts them
        {"password",
         "\xC3\xA9\xC3\xA0\xC3\xBC\xC3\xB6\xC3\xA7\xC3\xB1\xC3\x9F\xC3\xB8"},  // eight letters, all
                                                                               // different
        {"birthdate", "2000-02-29"},
        {"birthdate", ""},
    };
    // These registrations succeed, so each row needs an address and a name of its own, edge1 to
    // edge4.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "edge" + std::to_string(++n);
        json body = registration(name + "@example.com", name);
        body[c.member] = c.value;
        const Reply reply = client().post("/auth/register", body);
        EXPECT_EQ(reply.status, 200) << c.member << " = " << c.value.dump() << ": " << reply.body;
    }
    const Reply login =
        client().post("/auth/login", login_body("edge1@example.com", " pale koala "));
    EXPECT_EQ(login.status, 200) << "the password is kept with its spaces";
    // The same words without the outer spaces are a different password.
    EXPECT_EQ(client().post("/auth/login", login_body("edge1@example.com", "pale koala")).status,
              403);
}

TEST_P(ServiceTest, EmailAndUsernameAreUniqueWithoutRegardToCase) {
    ASSERT_EQ(client().post("/auth/register", registration("d@example.com", "Dora")).status, 200);
    // The first body clashes only in its e-mail and the second only in its username, so each rule
    // is tested alone.
    for (const json& body :
         {registration("D@EXAMPLE.COM", "other"), registration("x@example.com", "dORA")}) {
        const Reply reply = client().post("/auth/register", body);
        EXPECT_EQ(reply.status, 409) << body.dump();
        EXPECT_TRUE(reply.json["error"].is_string());
    }
}

// Eight threads register the same address at once. Looking first and inserting afterwards would
// let several through, so the outcome has to be decided in one step.
TEST_P(ServiceTest, ConcurrentRegistrationsOfOneEmailGiveOneAccount) {
    const Client& shared = client();
    // Sized before the threads start: each writes only its own element, so no lock is needed, and
    // the results are read after all have been joined.
    std::vector<int> statuses(8);
    std::vector<std::thread> racers;
    // The index is captured by value because the loop moves on while the threads run. It also
    // makes the usernames differ, which leaves the e-mail as the only clash.
    for (std::size_t i = 0; i < statuses.size(); ++i)
        racers.emplace_back([&, i] {
            statuses[i] = shared
                              .post("/auth/register",
                                    registration("race@example.com", "racer" + std::to_string(i)))
                              .status;
        });
    for (std::thread& racer : racers) racer.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    // 1 + 7 accounts for all eight requests, so a loser must get a proper 409 and not a server
    // error.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 7);
}

TEST_P(ServiceTest, WrongJsonTypesInEveryMemberAre400) {
    // One value of each JSON kind that is wrong for a text member. Null is among them: a member
    // that is present but null is refused too.
    const std::vector<json> wrong = {nullptr, 7, true, json::array({"a"}), json::object()};
    struct Route {
        const char* route;
        json body;
    };
    const std::string token = client().register_account("types@example.com");
    const Route routes[] = {
        {"/auth/register", registration("e@example.com", "e")},
        {"/auth/login", login_body("types@example.com", "correct horse")},
        {"/save", {{"app_slug", "marbleton"}, {"save", json::object()}}},
    };
    for (const Route& r : routes) {
        // Replaces one member at a time and leaves the others good, so a 400 can be traced to the
        // member named in the message.
        for (const auto& [member, value] : r.body.items()) {
            for (const json& bad : wrong) {
                // An object is the right type for the save itself, so this one pairing is not an
                // error.
                if (member == "save" && bad.is_object()) continue;
                json body = r.body;
                body[member] = bad;
                const Reply reply = client().post(r.route, body, token);
                EXPECT_EQ(reply.status, 400) << r.route << " " << member << " = " << bad.dump();
                EXPECT_EQ(reply.json["ok"], false);
            }
        }
    }
}

TEST_P(ServiceTest, MalformedBodiesAre400) {
    const std::string token = client().register_account("malformed@example.com");
    // The brackets balance, so both nested bodies are well-formed JSON and are refused for
    // something other than their syntax.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string deep_object =
        "{\"save\":" + std::string(40, '[') + std::string(40, ']') + ",\"app_slug\":\"marbleton\"}";
    // Covers text that is not JSON, JSON that is not an object, a second value after the first, a
    // byte that is not valid UTF-8, and deep nesting.
    for (const std::string& body :
         {std::string(""), std::string("{"), std::string("[]"), std::string("42"),
          std::string("null"), std::string("\"x\""), std::string("{\"email\":}"),
          std::string("{} {}"), std::string("{\"email\":\"\xFF\"}"), deep, deep_object}) {
        for (const char* route : {"/auth/register", "/auth/login", "/save"}) {
            const Reply reply = client().post_raw(route, body, token);
            // Cuts the body to 40 characters so that the nested ones, up to 400 long, do not flood
            // the output.
            EXPECT_EQ(reply.status, 400) << route << " " << body.substr(0, 40);
            EXPECT_EQ(reply.json["ok"], false);
        }
    }
}

TEST_P(ServiceTest, BodiesOverTheCapsAre413) {
    const std::string token = client().register_account("caps@example.com");
    json auth = login_body("caps@example.com", "correct horse");
    // The credentials are right, so the 9216 bytes of device name are the only thing to refuse.
    auth["device_name"] = std::string(9 * 1024, 'n');
    EXPECT_EQ(client().post("/auth/login", auth).status, 413);
    auth["email"] = "caps2@example.com";
    EXPECT_EQ(client().post("/auth/register", auth).status, 413);

    // The two sizes enclose the cap on saves: 200 KiB of text must pass and 300 KiB must not. Both
    // are far above the 9 KiB already refused for sign-ins, so the routes have separate caps.
    json save = {{"app_slug", "marbleton"}, {"save", {{"blob", std::string(200 * 1024, 's')}}}};
    EXPECT_EQ(client().post("/save", save, token).status, 200) << "under the save cap";
    save["save"]["blob"] = std::string(300 * 1024, 's');
    const Reply over = client().post("/save", save, token);
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.json["ok"], false) << over.body;
}

TEST_P(ServiceTest, WrongEmailAndWrongPasswordLookAlike) {
    client().register_account("f@example.com");
    const Reply wrong_password =
        client().post("/auth/login", login_body("f@example.com", "nope nope"));
    const Reply wrong_email =
        client().post("/auth/login", login_body("g@example.com", "correct horse"));
    for (const Reply& reply : {wrong_password, wrong_email}) {
        EXPECT_EQ(reply.status, 403);
        EXPECT_EQ(reply.json["error"], "Wrong email or password.");
    }
    // The whole bodies must match, not just the message: any difference would tell a stranger
    // which addresses have an account.
    EXPECT_EQ(wrong_password.body, wrong_email.body);
}

TEST_P(ServiceTest, TokenRoutesRefuseMissingUnknownAndRevokedTokens) {
    const std::string revoked = client().register_account("h@example.com");
    ASSERT_EQ(client().post("/auth/logout", json::object(), revoked).status, 200);
    // As long as a real token, which has 64 characters, so its length alone does not give it away
    // as false.
    const std::string unknown(64, 'a');
    struct Route {
        const char* method;
        const char* route;
    };
    const Route routes[] = {{"GET", "/me/library"},
                            {"GET", "/download/pack?slug=meadow-days"},
                            {"GET", "/save?app_slug=marbleton"},
                            {"POST", "/save"},
                            {"POST", "/auth/logout"}};
    for (const Route& r : routes) {
        // The empty string stands for a request without a token.
        for (const std::string& token : {std::string(), unknown, revoked}) {
            // The body is a proper save, so for POST /save nothing but the token can be the reason
            // to refuse.
            const Reply reply =
                client().send(r.method, r.route, R"({"app_slug":"marbleton","save":{}})", token);
            EXPECT_EQ(reply.status, 401) << r.method << " " << r.route << " token " << token;
            EXPECT_TRUE(reply.json["error"].is_string());
        }
    }
}

TEST_P(ServiceTest, OperatorRevokesEverySessionOfAnAccount) {
    const std::string token = client().register_account("op@example.com");
    // The session is ended by a command and not by a request, so the service has to notice a
    // change it did not make itself.
    const Finished revoke = cli({"user", "revoke-sessions", "--email", "op@example.com"});
    EXPECT_EQ(revoke.exit_code, 0) << revoke.output;
    EXPECT_EQ(client().get("/me/library", token).status, 401);
}

TEST_P(ServiceTest, IdleSessionsExpire) {
    start({"--session-idle-seconds", "1"});
    const std::string token = client().register_account("idle@example.com");
    EXPECT_EQ(client().get("/me/library", token).status, 200);
    // More than twice the limit of one second, so the session is past it even if times are kept in
    // whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(client().get("/me/library", token).status, 401);
}

TEST_P(ServiceTest, SessionsEndAfterTheirLifetimeHoweverOftenUsed) {
    start({"--session-max-seconds", "2"});
    const std::string token = client().register_account("busy@example.com");
    // Taken after the registration returned, so the session is slightly older than this clock
    // says.
    const auto signed_in = std::chrono::steady_clock::now();
    int used = 0;
    // Asks about every 100 ms, so the session is never idle for long and only its total lifetime
    // can end it. The 10 second check keeps the loop from running on if it never ends.
    while (client().get("/me/library", token).status == 200) {
        ++used;
        ASSERT_LT(std::chrono::steady_clock::now() - signed_in, std::chrono::seconds(10))
            << "a session used every moment lived on";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The lifetime is 2 seconds, but only 1 is demanded, which leaves room for rounding to whole
    // seconds and for the time the registration took.
    EXPECT_GT(std::chrono::steady_clock::now() - signed_in, std::chrono::seconds(1));
    // About 20 uses fit into two seconds; more than five is enough to show that the session was in
    // steady use and still ended.
    EXPECT_GT(used, 5);
    // The loop stops at any status other than 200, so the reason is checked here.
    EXPECT_EQ(client().get("/me/library", token).status, 401);
    const Reply again =
        client().post("/auth/login", login_body("busy@example.com", "correct horse"));
    // Only the session has ended: signing in again gives a token that works.
    EXPECT_EQ(client().get("/me/library", again.json["token"]).status, 200);
}

TEST_P(ServiceTest, SignInsAndRegistrationsAreRateLimited) {
    // Three requests are allowed per window. Making the window an hour long keeps the counts from
    // restarting while the test runs.
    start({"--auth-rate-per-minute", "3", "--rate-window-seconds", "3600"});
    // Called after start(), so that the time the service takes to come up does not use up the
    // margin.
    wait_clear_of_window_end(3600);
    client().register_account("rate@example.com");
    // Registration has a window of its own: sign-ins start from zero.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client().post("/auth/login", login_body("rate@example.com", "x")).status, 403);
    // The password is right this time, so a 429 shows that the limit is applied whether or not the
    // sign-in would have succeeded.
    const Reply limited =
        client().post("/auth/login", login_body("rate@example.com", "correct horse"));
    EXPECT_EQ(limited.status, 429);
    EXPECT_TRUE(limited.json["error"].is_string());
    // atoi gives 0 for a missing or unreadable header, which the lower bound below catches. The
    // upper bound is the window's length, since no wait can be longer than that.
    const int retry_after = std::atoi(limited.header("Retry-After").c_str());
    EXPECT_GE(retry_after, 1);
    EXPECT_LE(retry_after, 3600);
    // The address is limited whatever e-mail it tries.
    EXPECT_EQ(client().post("/auth/login", login_body("other@example.com", "x")).status, 429);
    // With the account made at the start these are 1 + 2 = 3 registrations, which fills their own
    // window, so the fourth is refused. The refused sign-ins have not used any of it.
    for (int i = 0; i < 2; ++i) client().register_account("r" + std::to_string(i) + "@example.com");
    EXPECT_EQ(client().post("/auth/register", registration("r9@example.com", "r9")).status, 429);
}

}  // namespace
}  // namespace quillory::test
