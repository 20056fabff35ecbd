// The Account and Create Account screens as a player meets them: reached from the bottom bar,
// their rows in order signed out and signed in, the way to Settings, the forms' inputs, and
// the sign-in form carried over into the Create Account screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/online/ql_menu_rows.hpp"
#include "tests/online/ql_scripted_server.hpp"

namespace marbleton {
namespace {

using testing::menu_inputs;
using testing::menu_rows;
using testing::QlAnswer;
using testing::QlOnlineTest;
using testing::run_until_ql_idle;

// The tests open the Account screens by button or by direct call, then read the screen back as
// lines of text through menu_rows and its inputs through menu_inputs. Where a request matters, the
// scripted server supplies the answer and records what was sent. Row order is part of what is
// checked: several tests index rows or inputs by position, so a row added to a screen shifts the
// numbers here. The fixture adds nothing to QlOnlineTest beyond a name for the group.
class AccountScreens : public QlOnlineTest {};

// Built from the running game's own counts, so the expected text follows whatever packs and images
// the machine has instead of fixed numbers. It must be called after the game's lists are set, as
// the test below does with its one gallery path.
std::string library_section(const Main& g) {
    return "Library\nPacks active: " + std::to_string(g._active_pack_count()) +
           "\nGallery images saved: " + std::to_string(g.saved_gallery_paths.size()) +
           "\nCompleted images discovered: " + std::to_string(g.discovered_image_paths.size());
}

TEST_F(AccountScreens, TheAccountButtonOpensTheSignedOutScreenAndLeadsToSettings) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    g.saved_gallery_paths = {mb::Json("res://image_packs/default/a.png")};
    harness->press(g.account_button);
    ASSERT_TRUE(g.content_menu_panel->visible);
    EXPECT_EQ(g.content_menu_title->text, "Quillory");
    // The whole list is compared at once, so a missing, extra or moved row fails. The 200 and the
    // /health address come from the check the game makes at start. Two buttons inside one string
    // share a row.
    const std::vector<std::string> expected = {
        "[card] Guest | Playing offline with bundled starter packs.",
        "Server\nServer: " + server.base() +
            "\nConnection: Connected to Quillory (clean URL)\nRoute mode: clean URL\nLast HTTP: "
            "200",
        "[Test]",
        "[Game Settings]",
        "Sign In\nUse one Quillory account across all games. The image packs of your account "
        "follow you to every device where you are logged in.",
        "<Email>",
        "<Password> (secret)",
        "[Sign In] [Create Account]",
        library_section(g),
        "Diagnostics\nLast URL: " + server.base() + "/health\nResponse: {\"ok\":true}",
    };
    EXPECT_EQ(menu_rows(g), expected);

    // Settings opens in the same panel, so the changed title is what shows that the screen was
    // replaced.
    harness->press(harness->find_button("Game Settings"));
    EXPECT_EQ(g.content_menu_title->text, "Settings");
}

TEST_F(AccountScreens, BeforeAnyRequestTheScreenSaysSo) {
    testing::GameHarness harness;  // no service: nothing was ever started
    Main& g = harness.game();
    // Start values are set by hand to the state before any request. With a code of 0 the Server
    // row ends at the route mode, and with no response text the Diagnostics row has no Response
    // line.
    g.ql_last_url.clear();
    g.ql_last_response_excerpt.clear();
    g.ql_last_http_code = 0;
    g.ql_last_status = "Offline/local mode";
    g._show_account_menu();
    const std::vector<std::string> rows = menu_rows(g);
    // Stops the test here if rows are missing, since rows[9] is read below. Ten is also the length
    // of the full signed-out list in the test above.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1], "Server\nServer: \nConnection: Offline/local mode\nRoute mode: clean URL")
        << "no Last HTTP line before an answer";
    EXPECT_EQ(rows[9], "Diagnostics\nLast URL: No request yet");
}

TEST_F(AccountScreens, SignedInTheScreenOffersTheCloudTools) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // A token put straight into the field is enough for the signed-in screen; no sign-in request
    // is needed.
    g.ql_token = "tok-1";
    g.ql_email = "ada@example.com";
    struct Case {
        const char* display_name;
        const char* card;
    };
    // The card is headed by the display name, and by the e-mail when that name is empty.
    for (const Case& c : {Case{"Ada", "[card] Ada | Signed in as ada@example.com"},
                          Case{"", "[card] ada@example.com | Signed in as ada@example.com"}}) {
        g.ql_display_name = c.display_name;
        g._show_account_menu();
        // On the second pass the screen is rebuilt while already open; a frame must run so that
        // only the new rows are read.
        harness->step_frame();
        const std::vector<std::string> rows = menu_rows(g);
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows[0], c.card);
        EXPECT_EQ(rows[2], "[Test]");
        EXPECT_EQ(rows[3], "[Game Settings]");
        EXPECT_EQ(rows[4], "Cloud\nSync image packs and saves for this game.");
        EXPECT_EQ(rows[5], "[Sync Packs] [Load Save] [Save Now]");
        EXPECT_EQ(rows[6], "[Logout]");
        EXPECT_EQ(rows[7], library_section(g));
        EXPECT_TRUE(rows[8].starts_with("Diagnostics\nLast URL: "));
    }
}

TEST_F(AccountScreens, CreateAccountCarriesTheSignInFormOverAndBackReturns) {
    auto harness = start_game(server.base());
    Main& g = harness->game();
    harness->press(g.account_button);
    std::vector<mb::LineEdit*> inputs = menu_inputs(g);
    ASSERT_EQ(inputs.size(), 2u);
    // The blanks show the difference in treatment: the e-mail arrives trimmed, the password
    // exactly as typed.
    inputs[0]->set_text("  ada@example.com  ");
    inputs[1]->set_text(" secret pw ");
    harness->press(harness->find_button("Create Account"));
    EXPECT_EQ(g.content_menu_title->text, "Create Account");
    // A filled input reads as its placeholder, " = " and its text, so the two blanks before
    // "secret pw" are the separator and the password's own first character. The one password fills
    // the confirmation as well.
    const std::vector<std::string> expected = {
        "[card] Quillory | Create one account for cloud saves and your gallery across all "
        "Quillory games.",
        "<Display name>",
        "<Email> = ada@example.com",
        "<Password \u2014 at least 8 characters> (secret) =  secret pw ",
        "<Confirm password> (secret) =  secret pw ",
        "<Birthday for age-restricted packs, YYYY-MM-DD>",
        "[Create] [Back]",
    };
    EXPECT_EQ(menu_rows(g), expected);

    harness->press(harness->find_button("Back"));
    EXPECT_EQ(g.content_menu_title->text, "Quillory");
    EXPECT_EQ(menu_rows(g).front(), "[card] Guest | Playing offline with bundled starter packs.");
}

TEST_F(AccountScreens, TheSignInFormTakesKeysPastesMovesOnWithTabAndSubmitsWithEnter) {
    server.script("/auth/login", {{401, R"({"error":"Wrong password"})"}});
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // The last used e-mail is already in the form when the screen opens, which gives select-all
    // something to replace.
    g.ql_email = "last@example.com";
    harness->press(g.account_button);
    std::vector<mb::LineEdit*> inputs = menu_inputs(g);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0]->text(), "last@example.com");
    harness->press(inputs[0]);
    ASSERT_TRUE(inputs[0]->has_focus());
    // Events pushed here are handled in order by the next step_frame, so paste, Tab, typing and
    // backspace all happen within one frame.
    const auto key = [&](mb::Key k, std::string text = {}) {
        harness->platform().push_event(mb::KeyEvent{k, true, std::move(text), false});
    };
    // Ctrl+A and Ctrl+V replace the remembered e-mail with the clipboard's.
    key(mb::Key::select_all);
    key(mb::Key::paste, " clip@example.com ");
    key(mb::Key::tab);
    harness->platform().push_event(mb::TextInputEvent{"hunter22x"});
    // Takes the x off "hunter22x", leaving eight characters: eight bullets on screen and
    // "hunter22" in the request.
    key(mb::Key::backspace);
    harness->step_frame();
    EXPECT_EQ(inputs[0]->text(), " clip@example.com ");
    ASSERT_TRUE(inputs[1]->has_focus()) << "Tab goes to the password";
    EXPECT_EQ(inputs[1]->display_text(), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    // Enter submits; the answer can already be in by the end of this frame, so the request
    // is checked at the server rather than as a pending state.
    key(mb::Key::enter);
    harness->step_frame();
    ASSERT_TRUE(run_until_ql_idle(*harness));
    const auto seen = server.seen();
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().route, "/auth/login");
    const auto body = mb::parse_json(seen.back().body);
    ASSERT_TRUE(body);
    // The input still showed the pasted blanks; they are dropped only on the way into the request.
    EXPECT_EQ(mb::json_string(*body, "email"), "clip@example.com");
    EXPECT_EQ(mb::json_string(*body, "password"), "hunter22");
    EXPECT_EQ(g.message_label->text, "Logged out; local mode") << "a refused sign-in signs out";
}

TEST_F(AccountScreens, EnterInAnyInputOfCreateAccountSubmitsIt) {
    server.script("/auth/register", {{409, R"({"error":"Email taken"})"}});
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // The password given here fills both password inputs, so only the birthday, the fifth input,
    // is left to type.
    g._show_register_menu("ada@example.com", "12345678");
    harness->step_frame();
    std::vector<mb::LineEdit*> inputs = menu_inputs(g);
    ASSERT_EQ(inputs.size(), 5u);
    harness->press(inputs[4]);
    harness->platform().push_event(mb::TextInputEvent{"2001-02-03"});
    harness->platform().push_event(mb::KeyEvent{mb::Key::enter, true, {}, false});
    harness->step_frame();
    ASSERT_TRUE(run_until_ql_idle(*harness));
    ASSERT_FALSE(server.seen().empty());
    EXPECT_EQ(server.seen().back().route, "/auth/register");
    const auto body = mb::parse_json(server.seen().back().body);
    ASSERT_TRUE(body);
    EXPECT_EQ(mb::json_string(*body, "birthdate"), "2001-02-03");
    // The message joins the HTTP code with the answer's error member.
    EXPECT_EQ(g.message_label->text, "HTTP 409: Email taken");
}

}  // namespace
}  // namespace marbleton
