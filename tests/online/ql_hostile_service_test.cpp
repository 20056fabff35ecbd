// A broken or hostile service, scripted on 127.0.0.1: texts far too long for a label, lists far
// longer than any account has, and texts that are not clean UTF-8. The game reads what it can,
// shows at most a line or two of it, and plays on.

#include <gtest/gtest.h>

#include <string>

#include "online/ql_text.hpp"
#include "platform/ui/utf8.hpp"
#include "tests/online/online_game.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::QlAnswer;
using testing::settle;

// A shown text: at most the cut length and "...".
constexpr std::size_t kShownAtMost = 203;

// Fixture for answers that are too long, too many or badly encoded. A test scripts the one route
// it is about, drives the game until the answer has been taken over, then checks the bounded text
// or list left in the game's fields.
class HostileService : public testing::QlOnlineTest {
  protected:
    // A library sync goes on to further requests, so these routes get a default answer up front; a
    // test's own script for a route then replaces it.
    HostileService() {
        for (const char* route : {"/me/library", "/packs", "/save", "/download/pack"})
            server.script(route, {QlAnswer{}});
    }
    // The token is set directly after the start, so no login request is needed before a sync.
    std::unique_ptr<GameHarness> start_signed_in() {
        auto h = start_game(server.base());
        h->game().ql_token = "token-of-the-test";
        return h;
    }
    // A catalogue of restricted packs (listed, never downloaded), the first ten of them with
    // the title given.
    static std::string catalogue(int count, const std::string& title) {
        // Joined as text, so the title goes in unescaped and must already be valid inside a JSON
        // string. With count 2 and title "t" the packs are pack-0 and pack-1, both titled "t".
        std::string body = R"({"ok":true,"packs":[)";
        for (int i = 0; i < count; ++i) {
            if (i) body += ',';
            body += R"({"age_allowed":false,"slug":"pack-)" + std::to_string(i) + '"';
            // Ten titles are enough to test the cut: at 256 KiB each they add 2.5 MiB, where 3000
            // of them would add 750 MiB.
            if (i < 10) body += R"(,"title":")" + title + '"';
            body += '}';
        }
        return body + "]}";
    }
};

TEST_F(HostileService, AHugeErrorTextReachesTheStatusAndToastCut) {
    const std::string huge(2u << 20, 'e');
    for (const int status : {500, 403}) {
        SCOPED_TRACE(status);
        server.script("/health", {{status, R"({"error":")" + huge + "\"}"}});
        auto h = start_game(server.base());
        Main& g = h->game();
        EXPECT_EQ(g.ql_last_http_code, status);
        // The prefix must be followed by the service's own text, so dropping the error text
        // altogether would fail here too.
        EXPECT_TRUE(g.ql_last_status.starts_with(ql_format("HTTP %d: eee", status)))
            << g.ql_last_status.substr(0, 40);
        // The 10 is the length of "HTTP 500: ", which stands before the cut text: 213 characters
        // at most.
        EXPECT_LE(mb::utf8_length(g.ql_last_status), kShownAtMost + 10);
        EXPECT_EQ(g.message_label->text, g.ql_last_status);
        EXPECT_LE(mb::utf8_length(g.ql_last_response_excerpt), 223u);
        h->step_frame();  // the toast laid out and drawn
    }
}

TEST_F(HostileService, ASignInAnswersNamesAreCut) {
    const std::string long_name(1u << 20, 'n');
    server.script("/auth/login", {{200, R"({"ok":true,"token":"t-1","user":{"display_name":")" +
                                            long_name + R"(","email":")" + long_name + "@x\"}}"}});
    auto h = start_game(server.base());
    Main& g = h->game();
    g._ql_request("/auth/login", "POST", mb::Json{{"email", "a@b.c"}, {"password", "pw"}}, "login");
    // The token comes from the same answer as the names, so its arrival shows that the login was
    // read.
    ASSERT_TRUE(testing::run_until(*h, [&] { return g.ql_token == "t-1"; }));
    EXPECT_LE(mb::utf8_length(g.ql_display_name), kShownAtMost);
    // The address has a limit of its own; the 3 leaves room for the "..." of a cut.
    EXPECT_LE(mb::utf8_length(g.ql_email), kMaxEmailChars + 3);
    EXPECT_TRUE(g.ql_display_name.starts_with("nnnn"));
}

TEST_F(HostileService, AnAddressOfTheLongestKindIsKeptWhole) {
    // 64 + 1 + 184 + 5 characters make 254. Unlike a title, a shortened address would be a
    // different one, so it has to come through unchanged.
    const std::string email = std::string(64, 'a') + "@" + std::string(184, 'b') + ".test";
    ASSERT_EQ(email.size(), 254u);
    server.script("/auth/login",
                  {{200, R"({"ok":true,"token":"t-1","user":{"email":")" + email + "\"}}"}});
    auto h = start_game(server.base());
    Main& g = h->game();
    g._ql_request("/auth/login", "POST", mb::Json{{"email", email}, {"password", "pw"}}, "login");
    ASSERT_TRUE(testing::run_until(*h, [&] { return g.ql_token == "t-1"; }));
    EXPECT_EQ(g.ql_email, email);
}

TEST_F(HostileService, ListsAreReadUpToTheirLimitAndTitlesCut) {
    server.script("/packs", {{200, catalogue(3000, std::string(256u << 10, 't'))}});
    auto h = start_signed_in();
    Main& g = h->game();
    g._ql_sync_library();
    ASSERT_TRUE(settle(*h));
    // Slugs count from 0, so pack-1999 is the 2000th entry and the last one kept of the 3000 sent.
    EXPECT_NE(g._get_pack("pack-1999"), nullptr);
    EXPECT_EQ(g._get_pack("pack-2000"), nullptr) << "past the limit";
    const ImagePack* titled = g._get_pack("pack-3");
    ASSERT_NE(titled, nullptr);
    EXPECT_LE(mb::utf8_length(titled->title), kShownAtMost);
    EXPECT_TRUE(titled->title.starts_with("ttt"));
    h->press(g.packs_button);  // the Packs screen opens with every title
    EXPECT_TRUE(g.content_menu_panel->visible);
}

TEST_F(HostileService, BadCharactersInAMemberAreReplacedNotABrokenAnswer) {
    struct Case {
        const char* what;
        std::string title;
        std::string shown;
    };
    // The first two titles put raw bytes into the body, while the doubled backslashes of the last
    // two send JSON escapes for the parser to decode. The cut sequence gives one U+FFFD for each
    // of its two stray bytes; the valid pair d83c df1f becomes the single character U+1F31F, four
    // bytes in UTF-8.
    for (const Case& c :
         {Case{"a byte that is not UTF-8", "Ocean \xff Sun", "Ocean \xEF\xBF\xBD Sun"},
          Case{"a cut sequence", "Sun \xE2\x82", "Sun \xEF\xBF\xBD\xEF\xBF\xBD"},
          Case{"a lone surrogate escape", "Moon \\ud83d!", "Moon \xEF\xBF\xBD!"},
          Case{"a pair kept", "Star \\ud83c\\udf1f", "Star \xF0\x9F\x8C\x9F"}}) {
        SCOPED_TRACE(c.what);
        server.script("/me/library", {{200, R"({"ok":true,"owned_packs":[{"slug":"sea","title":")" +
                                                c.title + R"("}]})"}});
        auto h = start_signed_in();
        Main& g = h->game();
        g._ql_sync_library();
        ASSERT_TRUE(settle(*h));
        EXPECT_FALSE(g.ql_use_query_routes) << "the clean routes work";
        const ImagePack* pack = g._get_pack("sea");
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->title, c.shown);
    }
}

}  // namespace
}  // namespace marbleton
