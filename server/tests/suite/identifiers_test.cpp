/*
 * Checks how e-mail addresses and usernames are compared. Spellings that fold to the same text
 * must collide at registration and open the same account at login, while usernames with hidden or
 * look-alike characters are refused. The last case covers accounts from the first schema whose
 * keys coincide under the newer folding. It needs a fixed order: migrate to step 1, insert rows by
 * SQL, migrate the rest, then start the server and sign in.
 */
#include <sodium.h>

#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

// Registers the first spelling of each pair, then tries the second as an e-mail, as a username and
// at login. The first two must be refused and the third must reach the account just made.
TEST_P(ServiceTest, IdentifiersCompareFoldedAndNormalised) {
    struct Case {
        const char* first;  // registered as e-mail local part and as username
        const char* second;
    };
    // Some literals are split after an escape because \x takes in as many hex digits as follow:
    // without the break, the e after \x9F would become part of the number.
    const Case same[] = {
        {"\xC3\xA9mile", "\xC3\x89MILE"},  // émile, ÉMILE
        {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
         "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91"},  // σοφία, ΣΟΦΊΑ
        {"e\xCC\x81tude", "\xC3\x89TUDE"},             // e + combining acute, ÉTUDE
        {"stra\xC3\x9F"
         "e",
         "STRASSE"},                                      // ß folds to ss
        {"\xEF\xAC\x80oo", "ffoo"},                       // the ligature ﬀ
        {"\xEF\xBD\x81\xEF\xBD\x84\xEF\xBD\x81", "ADA"},  // full-width ａｄａ
    };
    int n = 0;
    for (const Case& c : same) {
        const std::string tag = std::to_string(++n);
        const std::string email = std::string(c.first) + "@example.com";
        const Reply first = client().post("/auth/register", registration(email, c.first));
        ASSERT_EQ(first.status, 200) << c.first << ": " << first.body;
        EXPECT_EQ(first.json["user"]["email"], email) << "the display form is kept";
        EXPECT_EQ(first.json["user"]["username"], c.first);
        // The domain is in capitals too, so the match has to fold the whole address and not just
        // the local part.
        const Reply email_taken = client().post(
            "/auth/register", registration(std::string(c.second) + "@EXAMPLE.com", "other" + tag));
        EXPECT_EQ(email_taken.status, 409) << c.second;
        const Reply name_taken =
            client().post("/auth/register", registration("other" + tag + "@example.com", c.second));
        EXPECT_EQ(name_taken.status, 409) << c.second;
        const Reply login = client().post(
            "/auth/login", login_body(std::string(c.second) + "@example.com", "correct horse"));
        EXPECT_EQ(login.status, 200) << c.second;
        EXPECT_EQ(login.json["user"]["email"], email);
    }
}

TEST_P(ServiceTest, UsernamesThatHideOrImitateAreRefused) {
    struct Case {
        const char* username;
        const char* says;  // nullptr: accepted
    };
    // Mixing scripts is not refused in itself: Han beside Latin passes, while a Cyrillic or Greek
    // letter shaped like a Latin one does not. Likewise a single accent passes, but the same
    // combining mark stacked twice is refused.
    const Case cases[] = {
        {"ada", nullptr},
        {"\xC3\x89mile", nullptr},                              // Émile
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", nullptr},  // Σοφία
        {"first_last_x", nullptr},
        {"\xE5\xB1\xB1\xE7\x94\xB0tarou", nullptr},  // 山田tarou: Han with Latin
        {"ada\xE2\x80\x8B", "invisible"},            // zero-width space
        {"\xEF\xBB\xBF"
         "bom",
         "invisible"},                        // byte-order mark
        {"joiner\xE2\x80\x8D", "invisible"},  // zero-width joiner
        {"ad\xE2\x80\xAE"
         "cba",
         "text-direction"},                          // right-to-left override
        {"isolate\xE2\x81\xA6x", "text-direction"},  // left-to-right isolate
        {"p\xD0\xB0ypal", "imitate"},                // Cyrillic а among Latin
        {"\xCE\xBF"
         "scar",
         "imitate"},                       // Greek ο among Latin
        {"a\xCC\x81\xCC\x81", "imitate"},  // one mark twice
        {"1\xD9\xA2", "imitate"},          // Western and Arabic-Indic digits
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh address for each case keeps the e-mail from causing a refusal, so the status
        // depends on the username.
        const std::string email = "name" + std::to_string(++n) + "@example.com";
        const Reply reply = client().post("/auth/register", registration(email, c.username));
        if (!c.says) {
            EXPECT_EQ(reply.status, 200) << c.username << ": " << reply.body;
            continue;
        }
        EXPECT_EQ(reply.status, 400) << c.username;
        // The reason is matched by a key word, so the wording around it may change. A reply
        // without an error key yields an empty string and fails here.
        EXPECT_NE(reply.json.value("error", "").find(c.says), std::string::npos)
            << c.username << ": " << reply.body;
    }
}

// An argon2id hash made here, as an account of the first schema holds one.
std::string stored_hash(const std::string& password) {
    // sodium_init returns 1 when the library is already set up, so repeated calls pass and only -1
    // fails.
    EXPECT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    // The resulting string carries its own salt and cost limits, so a verifier needs nothing but
    // the password. The minimum limits keep the four hashes of the migration test cheap.
    EXPECT_EQ(crypto_pwhash_str(hash, password.c_str(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    return hash;
}

// Returns one complete INSERT ending in a semicolon, so several can be joined into one script. The
// values are pasted between quotes, so no argument may contain a single quote.
std::string first_schema_account(const std::string& email, const std::string& username,
                                 const std::string& password) {
    // Folds A to Z only and leaves the bytes of multi-byte characters alone: ÉMILE becomes Émile,
    // which still differs from émile. That is what lets both rows have distinct keys.
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    return "INSERT INTO users (email, email_key, username, username_key, display_name, "
           "birthdate, password_hash, created_at) VALUES ('" +
           email + "', '" + lower(email) + "', '" + username + "', '" + lower(username) + "', '" +
           username + "', '', '" + stored_hash(password) + "', 1);";
}

TEST_P(ServiceTest, AccountsThatNowCollideAreReportedAndKept) {
    // Stops after the first migration, so the rows below go into the old tables and the full
    // migration has existing data to convert.
    const Finished old = cli({"migrate", "--up-to", "1"});
    ASSERT_EQ(old.exit_code, 0) << old.output;
    // Two accounts the first schema told apart, as its keys folded ASCII only.
    const std::string lower_e = "\xC3\xA9mile@example.com";  // émile@
    const std::string upper_e = "\xC3\x89MILE@example.com";  // ÉMILE@
    // The warnings below name accounts by id, so the order of these rows matters. Accounts 1 and 2
    // share only the e-mail, since emile and EMILE2 differ, and accounts 3 and 4 share only the
    // username.
    run_sql(database(), first_schema_account(lower_e, "emile", "lower horse 1") +
                            first_schema_account(upper_e, "EMILE2", "upper horse 2") +
                            first_schema_account("zoe@example.com", "Zo\xC3\xAB", "zoe horse 3") +
                            first_schema_account("zoe2@example.com", "ZO\xC3\x8B", "zoe horse 4"));
    const Finished migrated = cli({"migrate"});
    ASSERT_EQ(migrated.exit_code, 0) << migrated.output;
    EXPECT_NE(
        migrated.output.find("warning: accounts 1, 2 share the email \"\xC3\xA9mile@example.com\""),
        std::string::npos)
        << migrated.output;
    // The warning quotes the folded key and not a stored spelling: neither Zoë nor ZOË is written
    // zoë.
    EXPECT_NE(migrated.output.find("warning: accounts 3, 4 share the username \"zo\xC3\xAB\""),
              std::string::npos)
        << migrated.output;

    start();
    // Starting the server reports the collisions again in its log, apart from the output of the
    // migration.
    EXPECT_NE(log().find("warning: accounts 1, 2 share the email"), std::string::npos) << log();
    const Finished listed = cli({"user", "collisions"});
    EXPECT_EQ(listed.exit_code, 0);
    // The tabs on both sides make the address match a whole column and not a part of a longer
    // value.
    for (const std::string& holder : {lower_e, upper_e, std::string("zoe2@example.com")})
        EXPECT_NE(listed.output.find("\t" + holder + "\t"), std::string::npos) << listed.output;

    // Each still signs in as before: by its e-mail with ASCII letters in any case.
    struct Case {
        std::string email;
        const char* password;
        int status;
        std::string account;
    };
    const Case cases[] = {
        {"\xC3\xA9MILE@example.com", "lower horse 1", 200, lower_e},
        {upper_e, "upper horse 2", 200, upper_e},
        {"\xC3\x89mile@EXAMPLE.com", "upper horse 2", 200, upper_e},
        {"\xC3\xA9mile@example.com", "upper horse 2", 403, ""},
        {"E\xCC\x81mile@example.com", "lower horse 1", 403, ""},  // folds to both, matches neither
        {"zoe2@example.com", "zoe horse 4", 200, "zoe2@example.com"},
    };
    for (const Case& c : cases) {
        const Reply login = client().post("/auth/login", login_body(c.email, c.password));
        EXPECT_EQ(login.status, c.status) << c.email;
        if (c.status == 200) {
            EXPECT_EQ(login.json["user"]["email"], c.account) << c.email;
        }
    }
    // A shared key stays taken for newcomers. The other field is new in both attempts, so the 409
    // comes from the e-mail here and from the username in the next one.
    EXPECT_EQ(
        client().post("/auth/register", registration("\xC3\x89mile@example.com", "new1")).status,
        409);
    EXPECT_EQ(
        client().post("/auth/register", registration("new2@example.com", "ZO\xC3\x8B")).status,
        409);
    EXPECT_NE(cli({"user", "list"}).output.find("\t" + upper_e + "\t"), std::string::npos);
}

}  // namespace
}  // namespace quillory::test
