#pragma once
// libsecret and the GLib calls the vault makes through it, loaded with dlopen when the vault
// first asks the Secret Service rather than linked: only signed-in players need them, and the
// library with GIO and GObject behind it would otherwise load at every start. The headers still
// give the types; each entry point is a pointer of the declared function's own type.

#include <libsecret/secret.h>

namespace mb {

#define MB_LIBSECRET_ENTRY_POINTS(X)            \
    X(g_bus_get)                                \
    X(g_bus_get_finish)                         \
    X(g_cancellable_cancel)                     \
    X(g_cancellable_new)                        \
    X(g_clear_error)                            \
    X(g_dbus_connection_call)                   \
    X(g_dbus_connection_call_finish)            \
    X(g_dbus_connection_close)                  \
    X(g_dbus_connection_new_for_address)        \
    X(g_dbus_connection_new_for_address_finish) \
    X(g_dbus_connection_set_exit_on_close)      \
    X(g_get_monotonic_time)                     \
    X(g_hash_table_insert)                      \
    X(g_hash_table_new)                         \
    X(g_hash_table_unref)                       \
    X(g_main_context_iteration)                 \
    X(g_main_context_new)                       \
    X(g_main_context_pop_thread_default)        \
    X(g_main_context_push_thread_default)       \
    X(g_main_context_unref)                     \
    X(g_object_ref)                             \
    X(g_object_unref)                           \
    X(g_source_attach)                          \
    X(g_source_destroy)                         \
    X(g_source_set_callback)                    \
    X(g_source_unref)                           \
    X(g_str_equal)                              \
    X(g_str_hash)                               \
    X(g_timeout_source_new)                     \
    X(g_variant_get)                            \
    X(g_variant_new)                            \
    X(g_variant_unref)                          \
    X(secret_service_clear)                     \
    X(secret_service_clear_finish)              \
    X(secret_service_get_type)                  \
    X(secret_service_lookup)                    \
    X(secret_service_lookup_finish)             \
    X(secret_service_open)                      \
    X(secret_service_open_finish)               \
    X(secret_service_store)                     \
    X(secret_service_store_finish)              \
    X(secret_value_get)                         \
    X(secret_value_new)                         \
    X(secret_value_unref)

// GLib defines g_object_ref as a macro too: call that member as (lib.g_object_ref)(object).
struct LibsecretSymbols {
#define MB_LIBSECRET_MEMBER(name) decltype(&::name) name = nullptr;
    MB_LIBSECRET_ENTRY_POINTS(MB_LIBSECRET_MEMBER)
#undef MB_LIBSECRET_MEMBER
};

// Loads libsecret on the first call (from any thread; later calls wait for the first) and keeps
// it for the life of the process. None when the library or one of its entry points is missing:
// the vault then finds no Secret Service.
const LibsecretSymbols* libsecret_symbols();

}  // namespace mb
