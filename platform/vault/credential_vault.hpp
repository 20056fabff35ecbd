#pragma once
// Keeps one secret (an account token) for an application and a service host, in the best
// protected place the machine offers:
// - the desktop Secret Service, when one answers on the session bus;
// - otherwise a file given by the caller, sealed with a key bound to this machine and user, or,
//   on a machine without an id, to a random key in a per-user file (see sealed_secret_file.hpp).
// The session bus is the environment's (DBUS_SESSION_BUS_ADDRESS, else the user's runtime
// folder's "bus"), read when the vault is made. Every call is bounded in time (a silent bus or a
// service waiting on a prompt costs at most the budget) and nothing is logged. The secret is never
// written in clear anywhere.
//
// A secret found in the file while a Secret Service answers is moved into the service, so a
// token kept on a headless run follows the player to the desktop session.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

enum class VaultBackend { secret_service, sealed_file, none };

// "Secret Service", "encrypted file" or "none", for screens and diagnostics.
const char* vault_backend_name(VaultBackend backend);

struct VaultOptions {
    std::string application;  // names the game in the entry's attributes
    std::string host;         // the service host the secret is for
    // When set, finds the host on the vault's own thread, where it may take its time (a URL
    // parser whose library is loaded on first use); it then replaces `host`.
    std::function<std::string()> find_host;
    std::string label;                    // what keyring managers show for the entry
    std::filesystem::path fallback_file;  // in the per-user data folder
    // Empty: the system's machine id. Tests point this at their own file.
    std::filesystem::path machine_id_file;
    // The random key for machines without an id, in the per-user data folder.
    std::filesystem::path key_file;
    std::chrono::milliseconds budget{3000};  // per call into the Secret Service
};

class CredentialVault {
  public:
    // Asks the session bus whether a Secret Service runs (within the budget).
    explicit CredentialVault(VaultOptions options);

    // Where the secret went at the last store or load, or where it would go.
    VaultBackend backend() const { return backend_; }

    // An empty secret erases.
    bool store(std::string_view secret);
    // None when no secret is kept (or none can be read).
    std::optional<std::string> load();
    // True once neither place holds the secret.
    bool erase();

  private:
    VaultBackend preferred_backend() const;

    VaultOptions options_;
    std::string bus_address_;
    bool service_running_ = false;
    VaultBackend backend_ = VaultBackend::none;
};

}  // namespace mb
