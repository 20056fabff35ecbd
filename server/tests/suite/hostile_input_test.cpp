/*
 * Sends text full of SQL metacharacters through registration, login, saves and the catalogue, and
 * checks that what comes back equals what was sent while the tables stay usable. A second case
 * breaks the storage on purpose and checks that the reply admits a failure without describing it.
 * Both use the shared fixture's client, whose token from login or registration opens the later
 * requests.
 */
#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// Combines a closing quote, comment openers, LIKE wildcards and the placeholder styles ?, $1,
// :name and @v, so text spliced into a statement or scanned again for parameters would alter it.
// The trailing space also exposes trimming.
constexpr const char* kSqlish = "x'; DROP TABLE users; -- \" \\ % _ /* ? $1 :name @v ` ; ";

TEST_P(ServiceTest, SqlMetacharactersAreStoredAndReturnedVerbatim) {
    const std::string email = std::string("o'brien\";--%_\\x?$1@example.com");
    const json body = {{"email", email},
                       {"username", std::string("u") + kSqlish},
                       {"display_name", std::string("d") + kSqlish},
                       {"birthdate", ""},
                       {"password", std::string("p") + kSqlish},
                       {"device_id", std::string("i") + kSqlish},
                       {"device_name", std::string("n") + kSqlish}};
    const Reply registered = client().post("/auth/register", body);
    ASSERT_EQ(registered.status, 200) << registered.body;
    EXPECT_EQ(registered.json["user"]["username"], body["username"]);
    EXPECT_EQ(registered.json["user"]["display_name"], body["display_name"]);

    const Reply login = client().post("/auth/login", {{"email", email},
                                                      {"password", body["password"]},
                                                      {"device_id", kSqlish},
                                                      {"device_name", kSqlish}});
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.json["user"]["email"], email);
    const std::string token = login.json["token"];

    const json save = {{std::string("k") + kSqlish, kSqlish},
                       {"completed_models", {kSqlish, "plain"}}};
    const std::string app = std::string("app") + kSqlish;
    ASSERT_EQ(client().post("/save", {{"app_slug", app}, {"save", save}}, token).status, 200);
    const Reply loaded = client().get("/save?app_slug=" + std::string("app%27%3B%20DROP"), token);
    EXPECT_FALSE(loaded.json.contains("save")) << "a prefix matches nothing";

    // The query form carries the rest of the query unchanged; encode the app for both forms.
    std::string encoded;
    // Escapes each byte, letters included, so nothing in the slug can end the parameter: a quote
    // becomes %27. The unsigned type keeps %02X at two digits, which with the percent sign and
    // terminator fill hex.
    for (const unsigned char c : app) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        encoded += hex;
    }
    EXPECT_EQ(client().get("/save?app_slug=" + encoded, token).json["save"], save);
    EXPECT_EQ(client().get("/health").status, 200) << "the tables are all still there";
    // The parameter decodes to x' OR 1=1 --, a condition that would list packs of other apps if it
    // became part of the statement.
    EXPECT_EQ(client().get("/packs?app=x%27%20OR%201%3D1%20--").json["packs"], json::array());
}

TEST_P(ServiceTest, InternalFailuresAnswer500WithoutDetails) {
    const std::string token = client().register_account("broken@example.com");
    // The account is made before the table goes, so the token is still good and the request fails
    // at the save itself.
    run_sql(database(), "DROP TABLE saves");
    const Reply reply =
        client().post("/save", {{"app_slug", "marbleton"}, {"save", json::object()}}, token);
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.json["ok"], false);
    const std::string error = reply.json["error"];
    // Besides the table's name, these are words from the database engines' own messages, such as
    // "no such table" in SQLite and "relation" in PostgreSQL. The search is case-sensitive, hence
    // both SQL and sql.
    for (const char* detail : {"saves", "SQL", "sql", "table", "relation"})
        EXPECT_EQ(error.find(detail), std::string::npos) << error;
}

}  // namespace
}  // namespace quillory::test
