// The browser's form of the vault: the secret is kept in IndexedDB, encrypted with an AES-GCM
// key that WebCrypto made non-extractable and that IndexedDB holds beside it, so script can
// use the key but never read it (vault_pre.js). The page decrypts the secrets before main()
// runs, so that load() answers at once; a store or an erase changes the page's copy at once
// and its encrypted record in order behind it. Never localStorage, never a cookie.

#include <emscripten.h>

#include <cstdlib>

#include "platform/vault/credential_vault.hpp"

namespace mb {
namespace {

EM_JS(char*, mb_vault_get, (const char* key), {
    const secret = Module.marbletonVault.get(UTF8ToString(key));
    if (secret == null) return 0;
    const size = lengthBytesUTF8(secret) + 1;
    const text = _malloc(size);
    stringToUTF8(secret, text, size);
    return text;
});

EM_JS(int, mb_vault_put, (const char* key, const char* secret, int size),
      { return Module.marbletonVault.put(UTF8ToString(key), UTF8ToString(secret, size)) ? 1 : 0; });

EM_JS(int, mb_vault_remove, (const char* key),
      { return Module.marbletonVault.remove(UTF8ToString(key)) ? 1 : 0; });

std::string entry_key(const VaultOptions& options) {
    return options.application + '\n' + options.host;
}

}  // namespace

CredentialVault::CredentialVault(VaultOptions options) : options_(std::move(options)) {
    if (options_.find_host) options_.host = options_.find_host();
    service_running_ = false;  // no Secret Service in a browser
    backend_ = preferred_backend();
}

VaultBackend CredentialVault::preferred_backend() const {
    return EM_ASM_INT({ return Module.marbletonVault.available() ? 1 : 0; })
               ? VaultBackend::sealed_file
               : VaultBackend::none;
}

bool CredentialVault::store(std::string_view secret) {
    if (secret.empty()) return erase();
    const std::string text(secret);
    return mb_vault_put(entry_key(options_).c_str(), text.c_str(), static_cast<int>(text.size())) !=
           0;
}

std::optional<std::string> CredentialVault::load() {
    char* secret = mb_vault_get(entry_key(options_).c_str());
    if (!secret) return std::nullopt;
    std::string text(secret);
    std::free(secret);
    return text;
}

bool CredentialVault::erase() {
    return mb_vault_remove(entry_key(options_).c_str()) != 0;
}

}  // namespace mb
