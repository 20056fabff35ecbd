/*
 * Pins down which routes and methods the server answers and that its refusals are JSON too. send()
 * takes a route, which the client puts into the form under test, while send_path() takes a whole
 * path for addresses outside the API. The last case starts the server with an option that turns
 * the clean form off, so its expected status depends on the test parameter.
 */
#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

TEST_P(ServiceTest, HealthNamesVersionAndStorage) {
    const Reply reply = client().get("/health");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json["ok"], true);
    EXPECT_EQ(reply.json["version"], "1.0.0");
    // The expected name follows the database this run uses, so the same test holds for both.
    EXPECT_EQ(reply.json["storage"], testing_postgres() ? "postgresql" : "sqlite");
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    EXPECT_FALSE(reply.header("X-Request-Id").empty());
}

TEST_P(ServiceTest, UnknownRoutesAndWrongMethodsAnswerInJson) {
    struct Case {
        const char* method;
        const char* route;
        int status;
    };
    // A known route with a wrong method gives 405, anything else 404. Routes match exactly: /auth
    // is only the start of real routes, and /health/ differs from /health by its slash.
    const Case cases[] = {
        {"GET", "/nothing", 404},
        {"POST", "/nothing", 404},
        {"GET", "/auth", 404},
        {"GET", "/health/", 404},
        {"POST", "/health", 405},
        {"DELETE", "/health", 405},
        {"GET", "/auth/login", 405},
        {"PUT", "/auth/register", 405},
        {"GET", "/auth/logout", 405},
        {"POST", "/me/library", 405},
        {"POST", "/packs?app=marbleton", 405},
        {"POST", "/download/pack?slug=x", 405},
        {"DELETE", "/save", 405},
        {"PATCH", "/save", 405},
    };
    for (const Case& c : cases) {
        // No token is sent, so the method must be judged before the session: POST /me/library
        // gives 405 and not 401.
        const Reply reply = client().send(c.method, c.route, "{}", "");
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.route;
        // Stops the test here because indexing a reply that is not an object would throw.
        ASSERT_TRUE(reply.json.is_object()) << reply.body;
        EXPECT_EQ(reply.json["ok"], false);
        EXPECT_TRUE(reply.json["error"].is_string());
    }
}

TEST_P(ServiceTest, PathsOutsideTheApiAnswer404) {
    // The last path is the query form with an empty route, which must count as unknown and not as
    // a default page.
    for (const char* path : {"/", "/quillory", "/quillory/api/v2/health", "/index.php",
                             "/quillory/api/v1/index.php", "/quillory/api/v1/index.php?route="}) {
        const Reply reply = client().send_path("GET", path, "", "");
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.json["ok"], false) << path;
    }
}

TEST_P(ServiceTest, QueryRoutesOnlyModeRefusesCleanRoutes) {
    start({"--query-routes-only"});
    const Reply reply = client().get("/health");
    // With the option set, a clean request gets 404 and a query request still works. Even that 404
    // must carry a JSON object.
    EXPECT_EQ(reply.status, GetParam() == RouteForm::clean ? 404 : 200) << reply.body;
    EXPECT_TRUE(reply.json.is_object());
}

}  // namespace
}  // namespace quillory::test
