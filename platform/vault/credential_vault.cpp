/*
 * Chooses between the desktop's secret service and a sealed fallback file, and keeps the choice in
 * step with where the secret really went. The constructor settles the host, the bus address and
 * whether the service runs, once; store, load and erase then rely on those values and build a
 * fresh entry or file description from the options on each call. The service is tried first, and
 * the file is used when the service is absent, fails to store or returns nothing.
 */
#include "platform/vault/credential_vault.hpp"

#include <cstdlib>
#include <system_error>

#include "platform/vault/sealed_secret_file.hpp"
#include "platform/vault/secret_service_entry.hpp"

namespace mb {
namespace {

// An explicit address wins; the runtime folder is used only if its "bus" is really a socket. The
// error_code overload keeps a failed check from throwing.
std::string environment_bus_address() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        std::error_code error;
        if (std::filesystem::is_socket(socket, error)) return "unix:path=" + socket.string();
    }
    return {};
}

SecretServiceEntry service_entry(const VaultOptions& options, const std::string& bus_address) {
    return {bus_address, options.application, options.host, options.label, options.budget};
}

SealedSecretFile sealed_file(const VaultOptions& options) {
    // The attributes are part of the key: a file renamed for another entry does not open.
    return {options.fallback_file, options.machine_id_file,
            options.application + '\n' + options.host, options.key_file};
}

}  // namespace

const char* vault_backend_name(VaultBackend backend) {
    switch (backend) {
        case VaultBackend::secret_service:
            return "Secret Service";
        case VaultBackend::sealed_file:
            return "encrypted file";
        case VaultBackend::none:
            break;
    }
    return "none";
}

CredentialVault::CredentialVault(VaultOptions options) : options_(std::move(options)) {
    // Must come before the service check, since the host is part of the entry built there.
    if (options_.find_host) options_.host = options_.find_host();
    bus_address_ = environment_bus_address();
    service_running_ = secret_service_running(service_entry(options_, bus_address_));
    backend_ = preferred_backend();
}

VaultBackend CredentialVault::preferred_backend() const {
    if (service_running_) return VaultBackend::secret_service;
    // A key file path is enough by itself; without one, sealing depends on a readable machine id.
    // No file path rules the file out altogether.
    const bool can_seal =
        !options_.fallback_file.empty() &&
        (!options_.key_file.empty() || read_machine_id(options_.machine_id_file).has_value());
    return can_seal ? VaultBackend::sealed_file : VaultBackend::none;
}

bool CredentialVault::store(std::string_view secret) {
    if (secret.empty()) return erase();
    const SealedSecretFile file = sealed_file(options_);
    if (service_running_ && secret_service_store(service_entry(options_, bus_address_), secret)) {
        // An older copy in the file would come back after the service loses the entry.
        remove_sealed_secret_file(file);
        backend_ = VaultBackend::secret_service;
        return true;
    }
    // Reached also when a running service refused the secret. On failure backend_ keeps its
    // previous value.
    if (options_.fallback_file.empty() || !seal_secret_file(file, secret)) return false;
    backend_ = VaultBackend::sealed_file;
    return true;
}

std::optional<std::string> CredentialVault::load() {
    const SecretServiceEntry entry = service_entry(options_, bus_address_);
    if (service_running_) {
        if (std::optional<std::string> secret = secret_service_lookup(entry)) {
            backend_ = VaultBackend::secret_service;
            return secret;
        }
    }
    if (options_.fallback_file.empty()) return std::nullopt;
    const SealedSecretFile file = sealed_file(options_);
    std::optional<std::string> secret = open_sealed_secret_file(file);
    if (!secret) return std::nullopt;
    backend_ = VaultBackend::sealed_file;
    // The file is removed only after the service has accepted the secret, so a failed move leaves
    // the file in place and the secret is still returned.
    if (service_running_ && secret_service_store(entry, *secret)) {
        remove_sealed_secret_file(file);
        backend_ = VaultBackend::secret_service;
    }
    return secret;
}

bool CredentialVault::erase() {
    // Two separate statements, so the file is removed even when clearing the service fails. A
    // place that is not in use counts as clear.
    const bool service_clear =
        !service_running_ || secret_service_clear(service_entry(options_, bus_address_));
    const bool file_clear =
        options_.fallback_file.empty() || remove_sealed_secret_file(sealed_file(options_));
    backend_ = preferred_backend();
    return service_clear && file_clear;
}

}  // namespace mb
