#pragma once
// One secret in the desktop Secret Service (GNOME Keyring, KeePassXC, KWallet...), found by
// two attributes: the application and the service host it belongs to. Every operation
// finishes within the entry's budget. The bus is first asked, over a private connection,
// whether the service owns its name: only then is the process's session bus opened (a bus
// that hangs or has no service never becomes it), and a service that is not running is not
// started on demand, which could mean a prompt nobody answers.
//
// libsecret always talks over GLib's shared session bus, which follows
// DBUS_SESSION_BUS_ADDRESS (else $XDG_RUNTIME_DIR/bus): bus_address must be that same bus.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace mb {

struct SecretServiceEntry {
    std::string bus_address;  // the session bus, e.g. "unix:path=/run/user/1000/bus"
    std::string application;
    std::string host;
    std::string label;  // what keyring managers show
    std::chrono::milliseconds budget{3000};
};

// True when a Secret Service answers on the bus.
bool secret_service_running(const SecretServiceEntry& entry);
// Creates or replaces the entry's secret in the default collection.
bool secret_service_store(const SecretServiceEntry& entry, std::string_view secret);
// None when the service holds no such entry or cannot be asked.
std::optional<std::string> secret_service_lookup(const SecretServiceEntry& entry);
// True once the service holds no such entry (also when it held none).
bool secret_service_clear(const SecretServiceEntry& entry);

}  // namespace mb
