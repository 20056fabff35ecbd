// The Account screen and the building blocks it shares with the Create Account screen.

#include "online/ql_text.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

// Builds the Account screen from what the ql_ fields hold at the moment of the call.
// _show_account_menu opens the content menu first, because the cards and inputs are added to
// content_menu_vbox. An empty ql_token then selects the guest card and the sign-in form, a set one
// the account card and the cloud tools; the other sections appear either way. Texts are put
// together once, while the buttons call back into Main when pressed.
constexpr glm::vec4 kSignedInGreen{0.42f, 0.72f, 0.38f, 0.95f};
constexpr glm::vec4 kConnectedBlueGrey{0.55f, 0.68f, 0.82f, 0.95f};
constexpr glm::vec4 kFailureRed{0.88f, 0.32f, 0.22f, 0.95f};
constexpr glm::vec4 kIdleBrown{0.62f, 0.52f, 0.42f, 0.95f};
constexpr glm::vec4 kCardFill{0.12f, 0.18f, 0.25f, 0.95f};
constexpr glm::vec4 kInputFill{0.09f, 0.14f, 0.2f, 0.95f};
constexpr float kCardMinHeight = 92.0f;
constexpr float kInputMinHeight = 52.0f;

}  // namespace

void Main::_on_account_pressed() {
    _show_account_menu();
}

void Main::_show_account_menu() {
    _open_content_menu("Quillory");
    if (ql_token.empty()) {
        _add_ql_status_card("Guest", "Playing offline with bundled starter packs.",
                            _ql_account_status_color());
    } else {
        _add_ql_status_card(ql_display_name.empty() ? ql_email : ql_display_name,
                            "Signed in as " + ql_email, _ql_account_status_color());
    }
    _add_ql_server_card();
    _add_small_menu_button(_add_menu_row().get(), "Game Settings",
                           [this] { _show_settings_menu(); });
    if (ql_token.empty()) {
        _add_ql_sign_in_form();
    } else {
        _add_ql_cloud_tools();
    }
    _add_ql_library_summary();
    _add_ql_debug_summary();
}

// The order of the tests decides. A token wins over every status text, so a signed-in player keeps
// green even after a failed request. Without one the color hangs on the wording of ql_last_status,
// so rewording a status elsewhere can change it.
glm::vec4 Main::_ql_account_status_color() const {
    if (!ql_token.empty()) return kSignedInGreen;
    if (ql_last_status.starts_with("Connected")) return kConnectedBlueGrey;
    // Matched anywhere in the text and by exact case: "Not sent: the Quillory server must use
    // HTTPS." turns red through "HTTP", while "Logged out; local mode" matches no word and stays
    // brown.
    for (const char* word : {"Cannot", "failed", "HTTP", "Bad"}) {
        if (ql_last_status.find(word) != std::string::npos) return kFailureRed;
    }
    return kIdleBrown;
}

void Main::_add_ql_status_card(const std::string& title, const std::string& detail,
                               glm::vec4 accent) {
    if (!content_menu_vbox) return;
    auto card = content_menu_vbox->make_child<mb::Panel>("StatusCard");
    card->custom_minimum_size.y = kCardMinHeight;
    card->style = _make_style(kCardFill, 16, accent, 2);
    auto column = card->make_child<mb::VBox>("StatusCardText");
    column->set_full_rect();
    // The negative offsets pull the right and bottom edges inward: a card at its minimum height of
    // 92 leaves 92 - 12 - 12 = 68 for the two labels.
    column->set_offsets(16.0f, 12.0f, -16.0f, -12.0f);
    column->gap = 4.0f;
    auto heading = column->make_child<mb::Label>(title, "StatusCardTitle");
    heading->font_size = 24.0f;
    heading->font_color = TEXT_PRIMARY;
    auto body = column->make_child<mb::Label>(detail, "StatusCardDetail");
    body->autowrap = true;
    body->font_size = 15.0f;
    body->font_color = TEXT_SECONDARY;
}

void Main::_add_ql_section(const std::string& title, const std::string& body) {
    _add_menu_info(title + "\n" + body);
}

void Main::_add_ql_server_card() {
    std::string body = "Server: " + ql_api_base + "\nConnection: " + ql_last_status +
                       "\nRoute mode: " + _ql_route_mode_label();
    if (ql_last_http_code > 0) body += ql_format("\nLast HTTP: %d", ql_last_http_code);
    _add_ql_section("Server", body);
    // A press while another request holds the slot does nothing, as _ql_check_health returns at
    // once then.
    _add_small_menu_button(_add_menu_row().get(), "Test", [this] { _ql_check_health(); });
}

// Gives null when no content menu is open, so callers test the result before using it.
std::shared_ptr<mb::LineEdit> Main::_ql_make_input(const std::string& placeholder, bool secret) {
    if (!content_menu_vbox) return nullptr;
    auto input = content_menu_vbox->make_child<mb::LineEdit>(placeholder, "QlInput");
    input->secret = secret;
    input->custom_minimum_size.y = kInputMinHeight;
    input->font_size = 17.0f;
    input->font_color = TEXT_PRIMARY;
    input->content_margin = {12.0f, 8.0f};
    input->style_normal = _make_style(kInputFill, 12, {1.0f, 1.0f, 1.0f, 0.18f}, 1);
    input->style_focus = _make_style(kInputFill, 12, ACCENT, 2);
    return input;
}

void Main::_add_ql_sign_in_form() {
    _add_ql_section("Sign In",
                    "Use one Quillory account across all games. The image packs of your account "
                    "follow you to every device where you are logged in.");
    auto email = _ql_make_input("Email", false);
    auto password = _ql_make_input("Password", true);
    if (!email || !password) return;
    email->set_text(ql_email);
    // Raw pointers on purpose: the handlers below are stored in the inputs themselves, and a
    // captured shared_ptr would make each input keep itself alive. In return, no handler or button
    // may run after the inputs are gone.
    mb::LineEdit* email_input = email.get();
    mb::LineEdit* password_input = password.get();
    const auto sign_in = [this, email_input, password_input] {
        _ql_login_from_fields(email_input, password_input);
    };
    // Enter in either field does the same as the button. The submitted text is ignored, since both
    // fields are read afresh through the pointers.
    email->on_submitted = [sign_in](const std::string&) { sign_in(); };
    password->on_submitted = [sign_in](const std::string&) { sign_in(); };
    auto row = _add_menu_row();
    _add_small_menu_button(row.get(), "Sign In", sign_in);
    _add_small_menu_button(row.get(), "Create Account", [this, email_input, password_input] {
        _ql_show_register_menu_prefill(email_input, password_input);
    });
}

void Main::_add_ql_cloud_tools() {
    _add_ql_section("Cloud", "Sync image packs and saves for this game.");
    auto tools = _add_menu_row();
    _add_small_menu_button(tools.get(), "Sync Packs", [this] { _ql_sync_library(); });
    _add_small_menu_button(tools.get(), "Load Save", [this] { _ql_download_cloud_save(); });
    _add_small_menu_button(tools.get(), "Save Now", [this] { _ql_upload_cloud_save(); });
    _add_small_menu_button(_add_menu_row().get(), "Logout", [this] { _ql_logout(); });
}

void Main::_add_ql_library_summary() {
    _add_ql_section("Library",
                    ql_format("Packs active: %d\nGallery images saved: %d\nCompleted images "
                              "discovered: %d",
                              _active_pack_count(), static_cast<int>(saved_gallery_paths.size()),
                              static_cast<int>(discovered_image_paths.size())));
}

void Main::_add_ql_debug_summary() {
    std::string body = "Last URL: " + (ql_last_url.empty() ? "No request yet" : ql_last_url);
    // The excerpt has already been cut and its "token" values masked by _ql_excerpt; a raw
    // response body put here would show them on screen.
    if (!ql_last_response_excerpt.empty()) body += "\nResponse: " + ql_last_response_excerpt;
    _add_ql_section("Diagnostics", body);
}

}  // namespace marbleton
