// The account on this device against a scripted service: the sign-in and registration forms'
// rules and bodies, the answer to a sign-in, sign-out, the token kept out of every file, the
// device id file, and the colour of the Account screen's status card.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/io/files.hpp"
#include "tests/online/online_game.hpp"
#include "tests/online/ql_menu_rows.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;
using testing::menu_inputs;
using testing::QlAnswer;
using testing::QlOnlineTest;
using testing::run_until_ql_idle;

// Each test scripts the service's answers, starts a game on a user folder, drives a form or calls
// the game directly, and waits until the client is idle. It then compares the game's fields, the
// requests the server saw and the files left in the folder. By default the fixture refuses sign-in
// and registration, so the tests of form rules end without an account; a test that needs a
// successful sign-in scripts its own answer before the request goes out. What survives a restart
// is shown by ending one game and starting another on the same folder.
class QlAccount : public QlOnlineTest {
  protected:
    QlAccount() {
        server.script("/auth/login", {{401, R"({"error":"Wrong password"})"}});
        server.script("/auth/register", {{409, R"({"error":"Email taken"})"}});
        // A held token makes the game sync its library by itself; empty pack lists let that sync
        // end with nothing to download.
        server.script("/me/library", {{200, R"({"ok":true,"packs":[]})"}});
        server.script("/packs", {{200, R"({"ok":true,"packs":[]})"}});
    }

    // The last request to a route (empty when there was none).
    testing::QlSeenRequest last_request(const std::string& route) const {
        // Walks a copy of the list from its end, so the first match is the newest request and one
        // arriving meanwhile cannot disturb the iterators.
        const auto seen = server.seen();
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->route == route) return *it;
        }
        return {};
    }
    // A request that never came, or a body that is not JSON, gives an empty value, so the caller's
    // comparison fails instead of the test crashing.
    mb::Json last_body(const std::string& route) const {
        return mb::parse_json(last_request(route).body).value_or(mb::Json());
    }
    // Types into the open screen's inputs, top to bottom, and presses the button.
    static void submit_form(testing::GameHarness& harness, const std::vector<std::string>& typed,
                            const char* button) {
        harness.step_frame();  // the screen's rows in place
        std::vector<mb::LineEdit*> inputs = menu_inputs(harness.game());
        // The typed texts go in by position, so a field to be left blank still needs an empty
        // string. A failed assertion leaves only this helper: the button is not pressed, but the
        // calling test goes on.
        ASSERT_EQ(inputs.size(), typed.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i]->set_text(typed[i]);
        harness.press(harness.find_button(button));
    }
    // The "(none)" keeps a request without the header apart from one whose header is empty.
    std::string last_authorization(const std::string& route) const {
        const auto request = last_request(route);
        const auto found = request.headers.find("Authorization");
        return found == request.headers.end() ? "(none)" : found->second;
    }
};

// A file that is missing or cannot be read counts as empty text.
std::string file_text(const fs::path& path) {
    return mb::read_file_text(path).value_or("");
}

// Whether any file below the folder holds the text.
bool any_file_holds(const fs::path& folder, const std::string& text) {
    // Searches the raw bytes of regular files at every depth, so it finds a token lying in clear
    // whatever the file's format. Directories are passed over because some tests put one where a
    // file belongs.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && file_text(entry.path()).find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(QlAccount, SignInFormRules) {
    struct Case {
        const char* email;
        const char* password;
        const char* toast;  // empty when the request goes out
        const char* sent_email;
        const char* sent_password;
    };
    for (const Case& c : {
             // An e-mail of blanks alone counts as empty. In the last case the e-mail loses its
             // outer blanks while the password keeps them, since blanks can belong to a password.
             Case{"", "pw", "Enter email and password.", "", ""},
             Case{"ada@example.com", "", "Enter email and password.", "", ""},
             Case{" \t ", "pw", "Enter email and password.", "", ""},
             Case{"  ada@example.com ", " pw with spaces ", "", "ada@example.com",
                  " pw with spaces "},
         }) {
        SCOPED_TRACE(c.email);
        auto harness = start_game(server.base());
        Main& g = harness->game();
        // Counted after the start, because the game sends requests of its own then; only what the
        // form adds matters.
        const std::size_t before = server.seen().size();
        g._show_account_menu();
        server.hold("/auth/login");  // looked at before any answer
        submit_form(*harness, {c.email, c.password}, "Sign In");
        // An empty toast string has a zero first character, so those cases skip this block and go
        // on to the request.
        if (*c.toast) {
            EXPECT_EQ(g.message_label->text, c.toast);
            EXPECT_TRUE(g.ql_pending_request.empty());
            EXPECT_EQ(server.seen().size(), before);
            continue;
        }
        EXPECT_EQ(g.ql_email, c.sent_email) << "kept before any answer";
        EXPECT_EQ(g.ql_last_status, "Connecting: login");
        // Lets the held answer out; until then the request stays in flight and the wait below
        // could not succeed.
        server.release();
        ASSERT_TRUE(run_until_ql_idle(*harness));
        const mb::Json body = last_body("/auth/login");
        // The whole body is compared, so a member too many fails as well as a wrong one.
        EXPECT_EQ(body, (mb::Json{{"email", c.sent_email},
                                  {"password", c.sent_password},
                                  {"device_id", g.ql_device_id},
                                  {"device_name", harness->platform().clock().os_name()}}));
    }
}

TEST_F(QlAccount, RegistrationFormRulesAndUsernames) {
    // What the form should make of the typed texts. The refused cases leave these pointers null,
    // which is fine because the loop moves on before reading them.
    struct Sent {
        const char* email;
        const char* username;
        const char* display_name;
        const char* birthdate;
    };
    struct Case {
        std::vector<std::string> typed;  // display name, email, password, confirmation, birthday
        const char* toast;               // empty when the request goes out
        Sent sent;
    };
    // One message covers both faults: a password under eight characters, and a blank e-mail even
    // with a password that is long enough.
    const char* short_password = "Use an email and an 8+ character password.";
    for (const Case& c : {
             Case{{"", "ada@example.com", "1234567", "1234567", ""}, short_password, {}},
             Case{{"", "  ", "12345678", "12345678", ""}, short_password, {}},
             // Seven characters in nine bytes: characters count.
             Case{{"", "ada@example.com", "p\xc3\xa4ssw\xc3\xb6r", "p\xc3\xa4ssw\xc3\xb6r", ""},
                  short_password,
                  {}},
             Case{{"", "ada@example.com", "12345678", "12345679", ""},
                  "Passwords do not match.",
                  {}},
             Case{{"", " first.last-x@example.com ", " pass 12 ", " pass 12 ", ""},
                  "",
                  {"first.last-x@example.com", "first_last_x", "first_last_x", ""}},
             Case{{"  Ada  ", "no-at.sign", "12345678", "12345678", " 2010-05-01 "},
                  "",
                  {"no-at.sign", "no_at_sign", "Ada", "2010-05-01"}},
             Case{{"Bo", "a.b@c.d@e", "1234567\xc3\xa9", "1234567\xc3\xa9", "someday"},
                  "",
                  {"a.b@c.d@e", "a_b", "Bo", "someday"}},
         }) {
        SCOPED_TRACE(c.typed[1]);
        auto harness = start_game(server.base());
        Main& g = harness->game();
        const std::size_t before = server.seen().size();
        g._show_register_menu();
        submit_form(*harness, c.typed, "Create");
        if (*c.toast) {
            EXPECT_EQ(g.message_label->text, c.toast);
            EXPECT_EQ(server.seen().size(), before);
            continue;
        }
        // The typed e-mail is kept although the service refuses the registration.
        EXPECT_EQ(g.ql_email, c.sent.email);
        ASSERT_TRUE(run_until_ql_idle(*harness));
        // The password goes out untrimmed, as in " pass 12 ", and the confirmation is not sent at
        // all.
        EXPECT_EQ(last_body("/auth/register"),
                  (mb::Json{{"email", c.sent.email},
                            {"username", c.sent.username},
                            {"display_name", c.sent.display_name},
                            {"birthdate", c.sent.birthdate},
                            {"password", c.typed[2]},
                            {"device_id", g.ql_device_id},
                            {"device_name", harness->platform().clock().os_name()}}));
        EXPECT_EQ(g.message_label->text, "HTTP 409: Email taken");
    }
}

TEST_F(QlAccount, TheSignInAnswerSignsInAndKeepsTheTokenOutOfTheFile) {
    struct Case {
        const char* answer;
        const char* email;
        const char* display_name;
        const char* status;
    };
    for (const Case& c : {
             Case{R"({"ok":true,"token":"canary-1","user":{"email":"srv@example.com",)"
                  R"("display_name":"Ada","username":"ada"}})",
                  "srv@example.com", "Ada", "Logged in as Ada"},
             Case{R"({"ok":true,"token":"canary-1","user":{"username":"ada"}})",
                  "typed@example.com", "ada", "Logged in as ada"},
             Case{R"({"ok":true,"token":"canary-1","user":{"email":"srv@example.com"}})",
                  "srv@example.com", "srv@example.com", "Logged in as srv@example.com"},
             Case{R"({"ok":true,"token":"canary-1"})", "typed@example.com", "typed@example.com",
                  "Logged in as typed@example.com"},
             Case{R"({"ok":true,"token":"canary-1","user":"odd"})", "typed@example.com",
                  "typed@example.com", "Logged in as typed@example.com"},
         }) {
        SCOPED_TRACE(c.answer);
        // Replaces the fixture's refusal before the game starts.
        server.script("/auth/login", {{200, c.answer}});
        auto harness = start_game(server.base());
        Main& g = harness->game();
        g._show_account_menu();
        submit_form(*harness, {"typed@example.com", "password1"}, "Sign In");
        ASSERT_TRUE(run_until_ql_idle(*harness));
        EXPECT_EQ(g.ql_token, "canary-1");
        EXPECT_EQ(g.ql_email, c.email);
        EXPECT_EQ(g.ql_display_name, c.display_name);
        EXPECT_EQ(last_authorization("/me/library"), "Bearer canary-1") << "a library sync follows";
        // The account file must exist and hold the names; otherwise finding no token in the folder
        // would prove little.
        const auto file = mb::parse_json(file_text(harness->user_dir() / "quillory_account.json"));
        ASSERT_TRUE(file);
        EXPECT_EQ(mb::json_string(*file, "email"), c.email);
        EXPECT_EQ(mb::json_string(*file, "display_name"), c.display_name);
        EXPECT_FALSE(any_file_holds(harness->user_dir(), "canary-1"));
    }
    // The status line of the answer itself, before the sync replaces it.
    server.script("/auth/login",
                  {{200, R"({"ok":true,"token":"","user":{"display_name":"Ada"}})"}});
    auto harness = start_game(server.base());
    Main& g = harness->game();
    // Hands an answer straight to the handler and reads the label with no frame in between, so
    // nothing later can have changed it.
    g._ql_handle_login_response(*mb::parse_json(R"({"token":"t","user":{"display_name":"Ada"}})"));
    EXPECT_EQ(g.message_label->text, "Logged in as Ada");
}

// On this machine (which has an id) and on one without (a minimal container: the vault keeps
// a random key of the player's instead).
class QlAccountMachines : public QlAccount, public ::testing::WithParamInterface<bool> {
  protected:
    // An empty path leaves the machine's own id in use. The other path lies in a fresh folder
    // where the file is never created, which stands for a machine without an id.
    fs::path machine_id_file() const {
        return GetParam() ? fs::path() : fs::path(machine_.path() / "no-machine-id");
    }
    testing::TempFolder machine_;
};

TEST_P(QlAccountMachines, AnOldFilesTokenMovesIntoTheVault) {
    // Declared outside the inner block so that the folder outlives the first game, while
    // everything that game held in memory is gone before the second starts.
    testing::TempFolder user;
    mb::write_file(user.path() / "quillory_account.json",
                   std::string_view(R"({"email":"ada@example.com","display_name":"Ada",)"
                                    R"("token":"legacy-canary-5521","use_query_routes":false})"));
    {
        auto harness = start_game(server.base(), user.path(), machine_id_file());
        Main& g = harness->game();
        EXPECT_EQ(g.ql_token, "legacy-canary-5521");
        // The first request of the run, so the old file's token was already loaded when the game
        // began to talk to the service.
        EXPECT_EQ(server.seen().at(0).route, "/me/library") << "a held token syncs first";
        EXPECT_EQ(last_authorization("/me/library"), "Bearer legacy-canary-5521");
        // Looks for the word itself, so even an empty token member left in the file would fail.
        const std::string file = file_text(user.path() / "quillory_account.json");
        EXPECT_EQ(file.find("token"), std::string::npos) << file;
        EXPECT_NE(file.find("ada@example.com"), std::string::npos);
        EXPECT_FALSE(any_file_holds(user.path(), "legacy-canary-5521"));
    }
    auto again = start_game(server.base(), user.path(), machine_id_file());
    EXPECT_EQ(again->game().ql_token, "legacy-canary-5521") << "read back from the vault";
    EXPECT_EQ(again->game().ql_display_name, "Ada");
}

TEST_P(QlAccountMachines, ASignInIsKeptForTheNextStart) {
    server.script("/auth/login", {{200, R"({"ok":true,"token":"kept-canary-31","user":{}})"}});
    testing::TempFolder user;
    {
        auto harness = start_game(server.base(), user.path(), machine_id_file());
        harness->game()._show_account_menu();
        submit_form(*harness, {"ada@example.com", "password1"}, "Sign In");
        // The token is in memory before the vault has necessarily answered. Ending the game on the
        // first condition alone could lose it, so both are awaited.
        ASSERT_TRUE(testing::run_until(*harness, [&] {
            return harness->game().ql_token == "kept-canary-31" &&
                   testing::vault_answered(harness->game());
        }));
        EXPECT_FALSE(any_file_holds(user.path(), "kept-canary-31"));
    }
    auto again = start_game(server.base(), user.path(), machine_id_file());
    EXPECT_EQ(again->game().ql_token, "kept-canary-31");
}

INSTANTIATE_TEST_SUITE_P(Machines, QlAccountMachines, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& with_id) {
                             // These words end the test names; GoogleTest accepts only letters,
                             // digits and underscores there.
                             return with_id.param ? "WithMachineId" : "WithoutMachineId";
                         });

// Where the vault cannot keep it, the token stays in the old file rather than be lost, through
// every write of the file, until the vault can.
TEST_F(QlAccount, AnOldFilesTokenStaysWhereTheVaultCannotKeepIt) {
    testing::TempFolder user;
    const fs::path account_file = user.path() / "quillory_account.json";
    mb::write_file(account_file,
                   std::string_view(R"({"email":"ada@example.com","token":"legacy-canary-77"})"));
    fs::create_directory(user.path() / "quillory_token.sealed");  // no file can go there
    // The second round starts from the file as the first round rewrote it, which shows that the
    // token survives the game's own writes and not just the first read.
    for (int start = 0; start < 2; ++start) {
        auto harness = start_game(server.base(), user.path());
        Main& g = harness->game();
        EXPECT_EQ(g.ql_token, "legacy-canary-77");
        // Forces a write of the account file while the vault still cannot take the token.
        g._save_ql_account();
        ASSERT_TRUE(testing::settle(*harness));
        const auto file = mb::parse_json(file_text(account_file));
        ASSERT_TRUE(file);
        EXPECT_EQ(mb::json_string(*file, "token"), "legacy-canary-77");
        EXPECT_EQ(mb::json_string(*file, "email"), "ada@example.com");
    }
    // Removes the blocking directory, which works only because it is still empty. From the next
    // start the vault has a place to write.
    fs::remove(user.path() / "quillory_token.sealed");
    auto harness = start_game(server.base(), user.path());
    // The move into the vault finishes some time after the start, so the files are searched only
    // once it has been answered.
    ASSERT_TRUE(testing::settle(*harness));
    EXPECT_EQ(harness->game().ql_token, "legacy-canary-77");
    EXPECT_FALSE(any_file_holds(user.path(), "legacy-canary-77")) << "now in the vault only";
}

TEST_F(QlAccount, SignOutWithAndWithoutAToken) {
    server.script("/auth/logout", {{200, R"({"ok":true})"}});
    auto harness = start_game(server.base());
    Main& g = harness->game();
    g.ql_token = "tok-9";
    g.ql_email = "ada@example.com";
    g.ql_display_name = "Ada";
    // Stores the account set by hand, so that the sign-out has something saved to clear and not
    // only fields in memory.
    g._save_ql_account();
    g._show_account_menu();
    harness->step_frame();
    harness->press(harness->find_button("Logout"));
    ASSERT_TRUE(run_until_ql_idle(*harness));
    ASSERT_FALSE(server.seen().empty());
    EXPECT_EQ(server.seen().back().route, "/auth/logout");
    EXPECT_EQ(g.message_label->text, "Logged out.");
    EXPECT_EQ(g.ql_token, "");
    EXPECT_EQ(g.ql_email, "");
    EXPECT_EQ(g.ql_last_status, "Logged out; local mode");
    // The request still carried the token, although the game's own copy is empty by now.
    EXPECT_EQ(last_authorization("/auth/logout"), "Bearer tok-9");
    EXPECT_FALSE(testing::vault_secret(*harness)) << "the vault's entry is gone";

    // Without a token nothing is sent: the account clears and the screen shows again.
    const std::size_t before = server.seen().size();
    g.ql_email = "typed@example.com";
    // Closes the screen first; otherwise the visible panel below would not show that the sign-out
    // opened it.
    g._close_content_menu();
    g._ql_logout();
    // Checked straight after the call with no frame run, as the account is cleared at once when
    // there is no token.
    EXPECT_EQ(server.seen().size(), before);
    EXPECT_EQ(g.ql_email, "");
    EXPECT_TRUE(g.content_menu_panel->visible);
    EXPECT_EQ(g.content_menu_title->text, "Quillory");
}

TEST_F(QlAccount, DeviceIdFileRules) {
    // regex_match needs the whole id to fit, so blanks or a line end around it would fail.
    const std::regex formed(R"(marbleton-\d+-\d+)");
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        const char* id;    // nullptr: a new one
    };
    for (const Case& c : {Case{"missing", nullptr, nullptr}, Case{"blank", " \n\t ", nullptr},
                          Case{"kept and trimmed", "  dev-77\n", "dev-77"}}) {
        SCOPED_TRACE(c.name);
        testing::TempFolder user;
        const fs::path device = user.path() / "quillory_device_id.txt";
        // Written before the start, since the id is read then. With a null pointer no file is
        // made.
        if (c.file) mb::write_file(device, std::string_view(c.file));
        auto harness = start_game(server.base(), user.path());
        const std::string& id = harness->game().ql_device_id;
        if (c.id) {
            EXPECT_EQ(id, c.id);
            // The blanks around "dev-77" are dropped from the id in memory but stay in the file,
            // which shows that it was left alone.
            EXPECT_EQ(file_text(device), c.file) << "a kept id is not written again";
        } else {
            EXPECT_TRUE(std::regex_match(id, formed)) << id;
            EXPECT_EQ(file_text(device), id) << "written without a line end";
        }
    }
    // A device file that cannot be written: a new id every start, nothing reported.
    testing::TempFolder user;
    // A directory under the file's name makes both reading and writing fail, whatever rights the
    // test runs with.
    fs::create_directory(user.path() / "quillory_device_id.txt");
    auto harness = start_game(server.base(), user.path());
    EXPECT_TRUE(std::regex_match(harness->game().ql_device_id, formed));
}

TEST_F(QlAccount, StatusColourOfTheAccountScreen) {
    // A plain harness takes the place of start_game: the status is set by hand, so no service is
    // needed.
    testing::GameHarness harness;
    Main& g = harness.game();
    const glm::vec4 green{0.42f, 0.72f, 0.38f, 0.95f};
    const glm::vec4 blue_grey{0.55f, 0.68f, 0.82f, 0.95f};
    const glm::vec4 red{0.88f, 0.32f, 0.22f, 0.95f};
    const glm::vec4 brown{0.62f, 0.52f, 0.42f, 0.95f};
    struct Case {
        const char* token;
        const char* status;
        glm::vec4 colour;
    };
    // A token gives green whatever the status says. Without one, a status beginning with
    // "Connected" gives blue-grey even when it names HTTP 500, so that is decided before the
    // failures are. The failures give red and everything else brown. Capitals count: "bad news,
    // cannot tell" stays brown although "Bad server response" and "Cannot connect" are red.
    for (const Case& c : {
             Case{"tok", "Cannot connect to server", green},
             Case{"", "Connected to Quillory (clean URL)", blue_grey},
             Case{"", "Connected, but HTTP 500", blue_grey},
             Case{"", "Cannot connect to server. URL: https://q.example/health", red},
             Case{"", "Pack download failed: HTTP 500", red},
             Case{"", "HTTP 403: Age check", red},
             Case{"", "Bad server response: HTTP 200", red},
             Case{"", "Connection error. URL: https://q.example/health", brown},
             Case{"", "Connecting: health", brown},
             Case{"", "bad news, cannot tell", brown},
             Case{"", "Offline/local mode", brown},
         }) {
        g.ql_token = c.token;
        g.ql_last_status = c.status;
        EXPECT_EQ(g._ql_account_status_color(), c.colour) << c.status;
        g._show_account_menu();
        harness.step_frame();  // the old screen's rows go
        // The status card is the screen's first row. The cast gives null if another kind of widget
        // stands there, which the assertion catches before the style is read.
        const auto* card =
            dynamic_cast<const mb::Panel*>(g.content_menu_vbox->children().front().get());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->style.border_color, c.colour) << "the card's border";
        EXPECT_EQ(card->style.border_width, 2.0f);
    }
}

}  // namespace
}  // namespace marbleton
