/*
 * Resolves the libsodium entry points into a table once per process and hands out a pointer to it,
 * or null when loading or initialising failed.
 */
#include "platform/vault/libsodium_symbols.hpp"

#include <optional>

#include "platform/base/first_use_library.hpp"

namespace mb {
namespace {

// The soname of Debian's libsodium23, whose ABI the header describes.
constexpr const char* kLibsodiumSoname = "libsodium.so.23";

std::optional<LibsodiumSymbols> load() {
    std::optional<LibsodiumSymbols> symbols = load_library_symbols<LibsodiumSymbols>(
        kLibsodiumSoname, [](auto entry, LibsodiumSymbols& table) {
#define MB_LIBSODIUM_RESOLVE(name) entry(#name, table.name);
            MB_LIBSODIUM_ENTRY_POINTS(MB_LIBSODIUM_RESOLVE)
#undef MB_LIBSODIUM_RESOLVE
        });
    // sodium_init returns 1 when already initialised, so only a negative value is a failure.
    if (symbols && symbols->sodium_init() < 0) return std::nullopt;
    return symbols;
}

}  // namespace

const LibsodiumSymbols* libsodium_symbols() {
    // The static keeps a failure too, so loading is not tried again.
    static const std::optional<LibsodiumSymbols> symbols = load();
    return symbols ? &*symbols : nullptr;
}

}  // namespace mb
