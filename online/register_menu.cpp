// The Create Account screen.

#include <array>

#include "online/ql_text.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr glm::vec4 kInviteBlueGrey{0.55f, 0.68f, 0.82f, 0.95f};

}  // namespace

void Main::_ql_show_register_menu_prefill(mb::LineEdit* email_input, mb::LineEdit* password_input) {
    // Read before the screen is replaced: the inputs go with the old screen.
    const std::string email(email_input ? ql_trim(email_input->text()) : std::string_view());
    // Unlike the e-mail, the password is taken untrimmed, since spaces at its ends may belong to
    // it.
    const std::string password = password_input ? password_input->text() : std::string();
    _show_register_menu(email, password);
}

// Both prefill texts are read after the old screen has been replaced, so they must not refer to
// text held by its inputs; the prefill method above passes copies for that reason.
void Main::_show_register_menu(const std::string& prefill_email,
                               const std::string& prefill_password) {
    _open_content_menu("Create Account");
    _add_ql_status_card("Quillory",
                        "Create one account for cloud saves and your gallery across all Quillory "
                        "games.",
                        kInviteBlueGrey);
    auto display_name = _ql_make_input("Display name", false);
    auto email = _ql_make_input("Email", false);
    auto password = _ql_make_input("Password \u2014 at least 8 characters", true);
    auto confirm = _ql_make_input("Confirm password", true);
    auto birthday = _ql_make_input("Birthday for age-restricted packs, YYYY-MM-DD", false);
    if (!display_name || !email || !password || !confirm || !birthday) return;
    email->set_text(prefill_email);
    password->set_text(prefill_password);
    // A carried-over password fills both fields, so the two start out equal and need no retyping.
    confirm->set_text(prefill_password);

    // The handler is stored in the inputs themselves, so owning pointers here would keep them
    // alive in a cycle. Plain pointers avoid that, but the handler may run only while the inputs
    // exist.
    const auto create = [this, inputs = std::array{display_name.get(), email.get(), password.get(),
                                                   confirm.get(), birthday.get()}] {
        _ql_register_from_register_fields(inputs[0], inputs[1], inputs[2], inputs[3], inputs[4]);
    };
    // Submitting any field does what Create does; the submitted text is ignored because the
    // handler passes all five inputs on.
    for (mb::LineEdit* input :
         {display_name.get(), email.get(), password.get(), confirm.get(), birthday.get()})
        input->on_submitted = [create](const std::string&) { create(); };
    auto row = _add_menu_row();
    _add_small_menu_button(row.get(), "Create", create);
    _add_small_menu_button(row.get(), "Back", [this] { _show_account_menu(); });
}

}  // namespace marbleton
