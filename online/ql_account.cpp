// The account on this device: the account file, the token in the credential vault, and the
// device id. Files that cannot be written are not reported; the game plays on signed out.

#include "online/ql_account_file.hpp"
#include "online/ql_text.hpp"
#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr const char* kVaultFallbackPath = "user://quillory_token.sealed";

}  // namespace

mb::CredentialVault& Main::_ql_vault() {
    if (!ql_vault) {
        mb::VaultOptions options;
        options.application = QL_APP_SLUG;
        options.host = mb::HttpClient::url_host(ql_api_base);
        options.label = std::string(QL_APP_LABEL) + " Quillory account";
        options.fallback_file = platform_.files().resolve(kVaultFallbackPath);
        ql_vault = std::make_unique<mb::CredentialVault>(std::move(options));
    }
    return *ql_vault;
}

void Main::_load_ql_account() {
    const auto text = mb::read_file_text(platform_.files().resolve(QL_ACCOUNT_PATH));
    if (!text) return;
    const std::optional<QlAccountFile> account = read_ql_account_file(*text);
    if (!account) return;
    ql_email = account->email;
    ql_display_name = account->display_name;
    ql_use_query_routes = account->use_query_routes;
    if (account->legacy_token) {
        // A file from before the vault: the token moves into the vault and out of the file.
        ql_token = *account->legacy_token;
        _save_ql_account();
    } else {
        ql_token = _ql_vault().load().value_or(std::string());
    }
}

void Main::_save_ql_account() {
    if (ql_token.empty()) {
        _ql_vault().erase();
    } else {
        _ql_vault().store(ql_token);
    }
    const QlAccountFile account{ql_email, ql_display_name, ql_use_query_routes, std::nullopt};
    const std::string text =
        mb::to_file_text(ql_account_file_json(account, platform_.clock().local_datetime()));
    mb::replace_file_atomic(platform_.files().resolve(QL_ACCOUNT_PATH), text);
}

void Main::_clear_ql_account() {
    ql_token.clear();
    ql_email.clear();
    ql_display_name.clear();
    ql_last_status = "Logged out; local mode";
    _save_ql_account();
}

std::string Main::_ql_get_or_create_device_id() {
    const std::filesystem::path path = platform_.files().resolve(QL_DEVICE_PATH);
    if (const auto text = mb::read_file_text(path)) {
        std::string id(ql_trim(*text));
        if (!id.empty()) return id;
    }
    mb::Clock& clock = platform_.clock();
    const std::string id = std::string(QL_APP_SLUG) + "-" + std::to_string(clock.unix_time()) +
                           "-" + std::to_string(clock.random_u32());
    mb::write_file(path, std::string_view(id));
    return id;
}

}  // namespace marbleton
