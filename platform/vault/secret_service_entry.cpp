// The Secret Service through libsecret's asynchronous per-service calls, each step bounded by
// the entry's budget (the _sync calls could wait without end). libsecret is loaded on the first
// call; without it there is no Secret Service to ask.

#include "platform/vault/secret_service_entry.hpp"

#include <memory>

#include "platform/vault/bounded_main_loop.hpp"
#include "platform/vault/libsecret_symbols.hpp"

namespace mb {
namespace {

constexpr const char* kSecretsBusName = "org.freedesktop.secrets";
// With SECRET_SCHEMA_NONE libsecret matches this name as well as the attributes, so after a rename
// the entries already stored would no longer be found.
constexpr const char* kSchemaName = "mb.CredentialVault.Secret";

SecretSchema token_schema() {
    // The zeroed slots after the two attributes have a null name, which is how libsecret finds the
    // end of the list.
    SecretSchema schema{};
    schema.name = kSchemaName;
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"host", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// Carries the function's address, because libsecret and GLib are reached through symbols loaded at
// run time and cannot be called by name here.
struct HashTableUnref {
    decltype(&::g_hash_table_unref) unref;
    void operator()(GHashTable* table) const { unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

// Borrows the entry's strings; lives no longer than the entry.
Attributes attributes_of(const LibsecretSymbols& lib, const SecretServiceEntry& entry) {
    // No destroy functions are given, so releasing the table leaves the strings alone.
    Attributes table(lib.g_hash_table_new(lib.g_str_hash, lib.g_str_equal),
                     HashTableUnref{lib.g_hash_table_unref});
    // The keys must be spelled as in token_schema(), because libsecret checks the attributes
    // against the schema.
    lib.g_hash_table_insert(table.get(), const_cast<char*>("application"),
                            const_cast<char*>(entry.application.c_str()));
    lib.g_hash_table_insert(table.get(), const_cast<char*>("host"),
                            const_cast<char*>(entry.host.c_str()));
    return table;
}

// Whether the Secret Service owns its name on the bus at address, asked over a private
// connection so that a bus without one never becomes the process's session bus.
bool service_owns_its_name(const LibsecretSymbols& lib, const std::string& address,
                           BoundedMainLoop& loop) {
    // Without an address the probe fails at once and the session bus is never opened.
    if (address.empty()) return false;
    AsyncReply connected;
    // The message bus flag makes GLib send the Hello call that a bus daemon expects before any
    // other message.
    lib.g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, loop.cancellable(), BoundedMainLoop::on_ready, &connected);
    GAsyncResult* result = loop.wait(connected);
    if (!result) return false;
    GError* error = nullptr;
    GDBusConnection* bus = lib.g_dbus_connection_new_for_address_finish(result, &error);
    // Also sets error back to null, as it must be before it is handed to the next finish call.
    lib.g_clear_error(&error);
    if (!bus) return false;
    AsyncReply answered;
    // The question goes to the bus daemon itself, so a service that could be started but is not
    // running gives false. The timeout is what the connection left of the budget.
    lib.g_dbus_connection_call(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", lib.g_variant_new("(s)", kSecretsBusName),
        reinterpret_cast<const GVariantType*>("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        loop.remaining_ms(), loop.cancellable(), BoundedMainLoop::on_ready, &answered);
    result = loop.wait(answered);
    // Without a result there is nothing to finish; answer stays null, and the connection is still
    // closed and released before returning.
    GVariant* answer = result ? lib.g_dbus_connection_call_finish(bus, result, &error) : nullptr;
    lib.g_clear_error(&error);
    lib.g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
    lib.g_object_unref(bus);
    if (!answer) return false;
    // The "b" format writes a gboolean, which is an int, so a C++ bool here would be overrun.
    gboolean owned = FALSE;
    lib.g_variant_get(answer, "(b)", &owned);
    lib.g_variant_unref(answer);
    return owned != FALSE;
}

// The Secret Service proxy, on one bounded loop. libsecret talks to the process's session
// bus (GLib's shared connection), which is only opened once the probe found the service.
class ServiceSession {
  public:
    // Probe, session bus and proxy are tried in turn, and the first failure stops the rest and
    // leaves service() null. They share loop_ with the operation that follows, so the budget
    // covers the whole sequence and does not start again at each step.
    ServiceSession(const LibsecretSymbols& lib, const SecretServiceEntry& entry)
        : lib_(lib), loop_(entry.budget) {
        if (service_owns_its_name(lib_, entry.bus_address, loop_) && open_session_bus()) {
            open_service();
        }
    }
    ~ServiceSession() {
        if (service_) lib_.g_object_unref(service_);
        if (bus_) lib_.g_object_unref(bus_);
    }
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // Null when a step of the constructor failed, so callers check it before using the session.
    // The session keeps the reference; callers must not release it.
    SecretService* service() const { return service_; }
    BoundedMainLoop& loop() { return loop_; }
    const SecretSchema* schema() const { return &schema_; }

  private:
    // Keeps a reference to the shared connection until the session ends. A missing reply or an
    // error leaves bus_ null and returns false.
    bool open_session_bus() {
        AsyncReply reply;
        lib_.g_bus_get(G_BUS_TYPE_SESSION, loop_.cancellable(), BoundedMainLoop::on_ready, &reply);
        GAsyncResult* result = loop_.wait(reply);
        if (!result) return false;
        GError* error = nullptr;
        bus_ = lib_.g_bus_get_finish(result, &error);
        lib_.g_clear_error(&error);
        // A session bus that goes away must not take the whole program with it.
        if (bus_) lib_.g_dbus_connection_set_exit_on_close(bus_, FALSE);
        return bus_ != nullptr;
    }

    void open_service() {
        AsyncReply reply;
        // The flag has libsecret set up the session for passing secrets as part of opening, so
        // that exchange falls under this bounded wait too.
        lib_.secret_service_open(lib_.secret_service_get_type(), nullptr,
                                 SECRET_SERVICE_OPEN_SESSION, loop_.cancellable(),
                                 BoundedMainLoop::on_ready, &reply);
        GAsyncResult* result = loop_.wait(reply);
        if (!result) return;
        GError* error = nullptr;
        service_ = lib_.secret_service_open_finish(result, &error);
        lib_.g_clear_error(&error);
    }

    const LibsecretSymbols& lib_;
    BoundedMainLoop loop_;
    // A member, so the pointer that schema() gives out stays valid while an asynchronous call of
    // this session runs.
    SecretSchema schema_ = token_schema();
    GDBusConnection* bus_ = nullptr;
    SecretService* service_ = nullptr;
};

}  // namespace

// Opens the full session and not just the name probe, so true means that the proxy could be opened
// within the budget.
bool secret_service_running(const SecretServiceEntry& entry) {
    const LibsecretSymbols* lib = libsecret_symbols();
    if (!lib) return false;
    ServiceSession session(*lib, entry);
    return session.service() != nullptr;
}

bool secret_service_store(const SecretServiceEntry& entry, std::string_view secret) {
    const LibsecretSymbols* lib = libsecret_symbols();
    if (!lib) return false;
    ServiceSession session(*lib, entry);
    if (!session.service()) return false;
    const Attributes attributes = attributes_of(*lib, entry);
    // The length is passed, so the secret need not end with NUL, as a string_view may not.
    SecretValue* value =
        lib->secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    AsyncReply reply;
    lib->secret_service_store(session.service(), session.schema(), attributes.get(),
                              SECRET_COLLECTION_DEFAULT, entry.label.c_str(), value,
                              session.loop().cancellable(), BoundedMainLoop::on_ready, &reply);
    // Only this function's reference is dropped; the call already started keeps the value for as
    // long as it needs it.
    lib->secret_value_unref(value);
    GAsyncResult* result = session.loop().wait(reply);
    GError* error = nullptr;
    // False covers a refusal by the service as well as a reply that did not come in time.
    const bool stored =
        result && lib->secret_service_store_finish(session.service(), result, &error);
    lib->g_clear_error(&error);
    return stored;
}

std::optional<std::string> secret_service_lookup(const SecretServiceEntry& entry) {
    const LibsecretSymbols* lib = libsecret_symbols();
    if (!lib) return std::nullopt;
    ServiceSession session(*lib, entry);
    if (!session.service()) return std::nullopt;
    const Attributes attributes = attributes_of(*lib, entry);
    AsyncReply reply;
    lib->secret_service_lookup(session.service(), session.schema(), attributes.get(),
                               session.loop().cancellable(), BoundedMainLoop::on_ready, &reply);
    GAsyncResult* result = session.loop().wait(reply);
    if (!result) return std::nullopt;
    GError* error = nullptr;
    SecretValue* value = lib->secret_service_lookup_finish(session.service(), result, &error);
    lib->g_clear_error(&error);
    // No match and an error both end here, and the caller cannot tell them apart.
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = lib->secret_value_get(value, &length);
    // The bytes belong to value, so they are copied before it is released. Using the length keeps
    // any NUL inside the secret.
    std::optional<std::string> secret(std::in_place, bytes, length);
    lib->secret_value_unref(value);
    return secret;
}

bool secret_service_clear(const SecretServiceEntry& entry) {
    const LibsecretSymbols* lib = libsecret_symbols();
    if (!lib) return false;
    ServiceSession session(*lib, entry);
    if (!session.service()) return false;
    const Attributes attributes = attributes_of(*lib, entry);
    AsyncReply reply;
    lib->secret_service_clear(session.service(), session.schema(), attributes.get(),
                              session.loop().cancellable(), BoundedMainLoop::on_ready, &reply);
    GAsyncResult* result = session.loop().wait(reply);
    // Without a reply nothing is known about the entry, so this must not fall through to the error
    // check, which would report it as cleared.
    if (!result) return false;
    GError* error = nullptr;
    lib->secret_service_clear_finish(session.service(), result, &error);
    // "Nothing matched" comes back as FALSE without an error.
    const bool cleared = error == nullptr;
    lib->g_clear_error(&error);
    return cleared;
}

}  // namespace mb
