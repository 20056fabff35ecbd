/*
 * Covers both ways to replace a password: by the account holder over HTTP and by an operator on
 * the command line. Sessions are followed through their tokens: a change by the holder keeps the
 * session that made it and ends the others, while an operator's change ends the holder's session
 * as well. Refused attempts must leave sessions and the old password as they were, so the tests
 * use them again afterwards.
 */
#include "server/tests/suite/service_test.hpp"

namespace quillory::test {
namespace {

using nlohmann::json;

json change(const std::string& current, const std::string& replacement) {
    return {{"current_password", current}, {"new_password", replacement}};
}

TEST_P(ServiceTest, PasswordChangeEndsTheOtherSessions) {
    const std::string here = client().register_account("pw@example.com");
    // Logging in adds a second session beside the one from registration, so there is one to keep
    // and one to end.
    const std::string elsewhere =
        client().post("/auth/login", login_body("pw@example.com", "correct horse")).json["token"];

    const Reply wrong =
        client().post("/auth/password", change("not it at all", "brand new horse"), here);
    // The session is valid but the current password is not, hence 403. Without a token the same
    // request gives 401, and without the new password 400.
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.json["error"], "The current password is wrong.");
    EXPECT_EQ(client().get("/me/library", elsewhere).status, 200) << "a refusal ends nothing";
    EXPECT_EQ(client().post("/auth/password", change("correct horse", "brand new horse")).status,
              401);
    EXPECT_EQ(client().post("/auth/password", {{"current_password", "correct horse"}}, here).status,
              400);

    const Reply changed =
        client().post("/auth/password", change("correct horse", "brand new horse"), here);
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(changed.json["ok"], true);
    // Counts only sessions other than the caller's: of the two open, elsewhere ends and here
    // stays.
    EXPECT_EQ(changed.json["ended_sessions"], 1);
    EXPECT_EQ(client().get("/me/library", here).status, 200) << "the changing device stays in";
    EXPECT_EQ(client().get("/me/library", elsewhere).status, 401);
    EXPECT_EQ(client().post("/auth/login", login_body("pw@example.com", "correct horse")).status,
              403);
    EXPECT_EQ(client().post("/auth/login", login_body("pw@example.com", "brand new horse")).status,
              200);

    json oversized = change("brand new horse", "another horse");
    // The passwords are valid, so size alone causes the refusal: the padding adds 9216 bytes to
    // the body.
    oversized["padding"] = std::string(9 * 1024, 'p');
    EXPECT_EQ(client().post("/auth/password", oversized, here).status, 413);
    EXPECT_EQ(client().get("/auth/password", here).status, 405);
}

TEST_P(ServiceTest, CommonPasswordsAreRefusedWithAReason) {
    const std::string token = client().register_account("common@example.com");
    for (const char* common : {"password", "12345678", "iloveyou", "qwertyuiop", "sunshine1"}) {
        // The same address and username serve each round because each registration is refused; one
        // that succeeded would occupy c2 for the rounds after it.
        const Reply registered =
            client().post("/auth/register", registration("c2@example.com", "c2", common));
        EXPECT_EQ(registered.status, 400) << common;
        const std::string error = registered.json.value("error", "");
        EXPECT_NE(error.find("too easy to guess"), std::string::npos) << common << ": " << error;
        const Reply changed =
            client().post("/auth/password", change("correct horse", common), token);
        EXPECT_EQ(changed.status, 400) << common;
        // Both routes must give the same explanation word for word, so a change of wording has to
        // reach both.
        EXPECT_EQ(changed.json["error"], registered.json["error"]) << common;
    }
    // Passing correct horse once more as the current password shows that none of the refused
    // changes took effect.
    EXPECT_EQ(client().post("/auth/password", change("correct horse", "new horse 7"), token).status,
              200);
}

TEST_P(ServiceTest, OperatorSetsAPasswordFromStandardInput) {
    const std::string token = client().register_account("reset@example.com");
    // The file ends in a newline, so the refusal also shows that the line end is removed before
    // the password is checked.
    write_file(dir_ / "weak.txt", "password\n");
    const Finished weak =
        cli({"user", "set-password", "--email", "reset@example.com"}, dir_ / "weak.txt");
    EXPECT_EQ(weak.exit_code, 1);
    EXPECT_NE(weak.output.find("too easy to guess"), std::string::npos) << weak.output;
    // A refused reset must not end the holder's session.
    EXPECT_EQ(client().get("/me/library", token).status, 200);

    // Only the line end is dropped. The spaces at both ends belong to the password, as the login
    // below has to send them.
    write_file(dir_ / "strong.txt", " horse staple 42 \n");
    // The address is in capitals on purpose: the command has to find the account by its folded
    // form. The one session it ends is that from registration.
    const Finished set =
        cli({"user", "set-password", "--email", "RESET@example.com"}, dir_ / "strong.txt");
    EXPECT_EQ(set.exit_code, 0) << set.output;
    EXPECT_NE(set.output.find("ended 1 sessions"), std::string::npos) << set.output;
    EXPECT_EQ(client().get("/me/library", token).status, 401);
    EXPECT_EQ(
        client().post("/auth/login", login_body("reset@example.com", " horse staple 42 ")).status,
        200);
}

}  // namespace
}  // namespace quillory::test
