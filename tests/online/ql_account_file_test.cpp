// The account file's reader on real and hostile texts, and its written form.

#include "online/ql_account_file.hpp"

#include <gtest/gtest.h>

namespace marbleton {
namespace {

// The reader turns text into an optional account, empty when the text is no JSON object and
// otherwise with a default for each member of the wrong type; the writer turns an account and a
// given time into JSON.
TEST(QlAccountFile, ReadsMembersAndFallsBackOneByOne) {
    const auto full = read_ql_account_file(
        R"({"email":"ada@example.com","display_name":"Ada","use_query_routes":true,"token":"t1"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->email, "ada@example.com");
    EXPECT_EQ(full->display_name, "Ada");
    EXPECT_TRUE(full->use_query_routes);
    EXPECT_EQ(full->legacy_token, "t1");

    const auto wrong = read_ql_account_file(
        R"({"email":5,"display_name":["x"],"use_query_routes":"yes","token":null})");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->email, "");
    EXPECT_EQ(wrong->display_name, "");
    EXPECT_FALSE(wrong->use_query_routes);
    EXPECT_EQ(wrong->legacy_token, "") << "a token member of the wrong type is still moved away";
    // With no token member the optional is empty, whereas the null token above gives an empty
    // string.
    EXPECT_FALSE(read_ql_account_file(R"({"email":"a@b.c"})")->legacy_token);
}

TEST(QlAccountFile, TextsThatAreNotAnObjectChangeNothing) {
    // A parser that recurses once per bracket could run out of stack on 100,000 of them; this text
    // must simply be refused.
    const std::string deep = R"({"email":)" + std::string(100'000, '[') + "}";
    for (const std::string& text : {std::string(), std::string("[]"), std::string("\"x\""),
                                    std::string("{\"email\":"), deep}) {
        EXPECT_FALSE(read_ql_account_file(text)) << text.substr(0, 20);
    }
}

TEST(QlAccountFile, WrittenFormHasTheFourKeysAndNeverTheToken) {
    // Carries a token so that its absence from the exact text below means something.
    QlAccountFile account{"ada@example.com", "Ada", true, std::string("secret-token")};
    EXPECT_EQ(mb::to_compact_text(ql_account_file_json(account, "2026-12-30T08:00:00")),
              R"({"display_name":"Ada","email":"ada@example.com",)"
              R"("saved_at":"2026-12-30T08:00:00","use_query_routes":true})");
}

}  // namespace
}  // namespace marbleton
