// Sign-in, registration and sign-out: the forms' checks, the request bodies and the answer.

#include <algorithm>

#include "online/ql_text.hpp"
#include "platform/ui/utf8.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Compared with the UTF-8 length, not the byte count, so a letter stored in two bytes counts once.
// Only registration checks it; signing in asks just for a password that is not empty.
constexpr std::size_t kMinPasswordLength = 8;

// A null field reads as empty text, so the forms' own checks for empty input cover it too.
std::string input_text(const mb::LineEdit* input) {
    return input ? input->text() : std::string();
}

std::string trimmed_input(const mb::LineEdit* input) {
    // The trimmed text is copied into a string of its own while the temporary it was trimmed from
    // still exists.
    return std::string(ql_trim(input_text(input)));
}

// The part of the e-mail before its first at sign, with "." and "-" made "_".
std::string username_from_email(const std::string& email) {
    // Without an at sign find gives npos and the whole text is taken. A first part of "ana.b-c"
    // ends up as "ana_b_c".
    std::string name = email.substr(0, email.find('@'));
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '.' || c == '-'; }, '_');
    return name;
}

}  // namespace

void Main::_ql_login_from_fields(mb::LineEdit* email_input, mb::LineEdit* password_input) {
    const std::string email = trimmed_input(email_input);
    // Passwords are not trimmed, here or when registering, because spaces at the ends may belong
    // to them.
    const std::string password = input_text(password_input);
    if (email.empty() || password.empty()) {
        _show_message("Enter email and password.", 1.6f);
        return;
    }
    // Set before the answer comes, as _ql_handle_login_response falls back on it when the user
    // object has no email.
    ql_email = email;
    ql_last_status = "Signing in...";
    _ql_request("/auth/login", "POST",
                mb::Json{{"email", email},
                         {"password", password},
                         {"device_id", ql_device_id},
                         {"device_name", platform_.clock().os_name()}},
                "login");
}

void Main::_ql_register_from_register_fields(mb::LineEdit* display_name_input,
                                             mb::LineEdit* email_input,
                                             mb::LineEdit* password_input,
                                             mb::LineEdit* confirm_input,
                                             mb::LineEdit* birthday_input) {
    const std::string email = trimmed_input(email_input);
    std::string display_name = trimmed_input(display_name_input);
    const std::string password = input_text(password_input);
    // The checks run before ql_email is set or anything is sent, so a refused form leaves the
    // account fields as they were.
    if (email.empty() || mb::utf8_length(password) < kMinPasswordLength) {
        _show_message("Use an email and an 8+ character password.", 2.0f);
        return;
    }
    // A null confirm field reads as empty and fails here, since the password is known to have at
    // least 8 characters.
    if (password != input_text(confirm_input)) {
        _show_message("Passwords do not match.", 2.0f);
        return;
    }
    const std::string username = username_from_email(email);
    if (display_name.empty()) display_name = username;
    ql_email = email;
    // The birthday goes out as typed apart from trimming, and an empty one is sent as empty text;
    // its form is not checked here.
    _ql_request("/auth/register", "POST",
                mb::Json{{"email", email},
                         {"username", username},
                         {"display_name", display_name},
                         {"birthdate", trimmed_input(birthday_input)},
                         {"password", password},
                         {"device_id", ql_device_id},
                         {"device_name", platform_.clock().os_name()}},
                "register");
}

void Main::_ql_handle_login_response(const mb::Json& answer) {
    const mb::Json* token = mb::json_member(answer, "token");
    // The type is tested first because get_ref demands a string. A token that is present but
    // refused returns before any account field is touched, leaving only a status and a message.
    if (token && !(token->is_string() && ql_token_form_ok(token->get_ref<const std::string&>()))) {
        ql_last_status = ql_format("Bad server response: HTTP %d \u2014 %s", ql_last_http_code,
                                   ql_last_response_excerpt.c_str());
        _show_message("Bad server response. Open Account for details.", 2.0f);
        return;
    }
    ql_token = token ? token->get<std::string>() : std::string();
    // A missing or malformed user reads as one without members.
    const mb::Json none;
    // Both branches name objects that last until the end of the function, so the reference stays
    // valid.
    const mb::Json* user = mb::json_member(answer, "user");
    const mb::Json& user_object = user ? *user : none;
    // The email is settled first because the display name may fall back on it: display_name is
    // preferred, then username, then ql_email. A user with only the username "ana" is shown as
    // "ana".
    ql_email = ql_shown_text(ql_member_text(user_object, "email", ql_email), kMaxEmailChars);
    ql_display_name = ql_shown_text(ql_member_text(
        user_object, "display_name", ql_member_text(user_object, "username", ql_email)));
    _save_ql_account();
    ql_last_status = "Logged in as " + (ql_display_name.empty() ? ql_email : ql_display_name);
    _show_message(ql_last_status, 2.0f);
    // Comes after the token is stored, since the sync turns away an empty one with a message.
    _ql_sync_library();
}

void Main::_ql_logout() {
    // A token that could not be sent is signed out here alone.
    if (!ql_token_form_ok(ql_token)) {
        _clear_ql_account();
        _show_account_menu();
        return;
    }
    // On this path the account is not cleared here; the request goes out while the token is still
    // held.
    _ql_request("/auth/logout", "POST", mb::Json::object(), "logout");
}

}  // namespace marbleton
