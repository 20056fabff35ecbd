// The account on this device: the account file, the token in the credential vault, and the
// device id. Files that cannot be written are not reported; the game plays on signed out.

#include "online/ql_account_file.hpp"
#include "online/ql_text.hpp"
#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr const char* kVaultFallbackPath = "user://quillory_token.sealed";
constexpr const char* kVaultKeyPath = "user://quillory_token.key";
// Off the frame loop a keyring may take its time: long enough for a player to answer its
// unlock prompt (quitting waits only a moment for a call left open, see VaultThread).
constexpr std::chrono::seconds kVaultBudget{20};

}  // namespace

mb::VaultThread& Main::_ql_vault() {
    if (!ql_vault) {
        mb::VaultOptions options;
        options.application = QL_APP_SLUG;
        // The URL parser is libcurl's, loaded on first use: not on the frame loop's thread.
        options.find_host = [url = ql_api_base] { return mb::HttpClient::url_host(url); };
        options.label = std::string(QL_APP_LABEL) + " Quillory account";
        options.fallback_file = platform_.files().resolve(kVaultFallbackPath);
        options.key_file = platform_.files().resolve(kVaultKeyPath);
        options.machine_id_file = ql_vault_machine_id_file;
        options.budget = kVaultBudget;
        ql_vault = std::make_unique<mb::VaultThread>(std::move(options));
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
    if (account->legacy_token && ql_token_form_ok(*account->legacy_token)) {
        // A file from before the vault: the token moves into the vault, and out of the file
        // once the vault holds it.
        ql_token = *account->legacy_token;
        ql_token_left_in_file = ql_token;
        _save_ql_account();
        return;
    }
    // A token member that holds no token is dropped from the file; the vault's token counts.
    if (account->legacy_token) _write_ql_account_file();
    const std::uint64_t saves = ql_account_saves;
    ql_token_loading = true;
    _ql_vault().load([this, saves](std::optional<std::string> secret) {
        ql_token_loading = false;
        if (saves != ql_account_saves) return;  // signed in or out meanwhile
        // A vault item that is no token is as good as none: signed out, sign-in replaces it.
        ql_token = secret && ql_token_form_ok(*secret) ? *secret : std::string();
        _ql_start_account_requests();
    });
}

void Main::_save_ql_account() {
    ++ql_account_saves;
    // Queued behind every earlier call: the vault ends holding what was saved last.
    _ql_vault().store(ql_token, [this, token = ql_token](bool stored) {
        if (stored && !token.empty() && token == ql_token_left_in_file) {
            ql_token_left_in_file.clear();
            _write_ql_account_file();
        }
    });
    _write_ql_account_file();
}

void Main::_write_ql_account_file() {
    const QlAccountFile account{ql_email, ql_display_name, ql_use_query_routes, std::nullopt};
    mb::Json file = ql_account_file_json(account, platform_.clock().local_datetime());
    // An old file's token is dropped only once the vault holds it, never before.
    if (!ql_token_left_in_file.empty() && ql_token == ql_token_left_in_file) {
        file["token"] = ql_token_left_in_file;
    }
    mb::replace_file_atomic(platform_.files().resolve(QL_ACCOUNT_PATH), mb::to_file_text(file));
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
