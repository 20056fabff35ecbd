#include "platform/vault/libsecret_symbols.hpp"

#include <optional>

#include "platform/base/first_use_library.hpp"

namespace mb {
namespace {

// The soname of Debian's libsecret-1-0, whose ABI the headers describe.
constexpr const char* kLibsecretSoname = "libsecret-1.so.0";

// Never closed: GLib's types and threads cannot be unloaded. GLib itself is found through
// libsecret's own dependencies.
std::optional<LibsecretSymbols> load() {
    return load_library_symbols<LibsecretSymbols>(
        kLibsecretSoname, [](auto entry, LibsecretSymbols& table) {
#define MB_LIBSECRET_RESOLVE(name) entry(#name, table.name);
            MB_LIBSECRET_ENTRY_POINTS(MB_LIBSECRET_RESOLVE)
#undef MB_LIBSECRET_RESOLVE
        });
}

}  // namespace

const LibsecretSymbols* libsecret_symbols() {
    static const std::optional<LibsecretSymbols> symbols = load();
    return symbols ? &*symbols : nullptr;
}

}  // namespace mb
