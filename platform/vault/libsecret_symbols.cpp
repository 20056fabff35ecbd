#include "platform/vault/libsecret_symbols.hpp"

#include <dlfcn.h>

#include <optional>

namespace mb {
namespace {

// The soname of Debian's libsecret-1-0, whose ABI the headers describe.
constexpr const char* kLibsecretSoname = "libsecret-1.so.0";

template <typename Pointer>
bool resolve(void* library, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    return pointer != nullptr;
}

std::optional<LibsecretSymbols> load() {
    // Never closed: GLib's types and threads cannot be unloaded. GLib itself is found through
    // libsecret's own dependencies.
    void* library = dlopen(kLibsecretSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) return std::nullopt;
    LibsecretSymbols symbols;
    bool complete = true;
#define MB_LIBSECRET_RESOLVE(name) complete = resolve(library, #name, symbols.name) && complete;
    MB_LIBSECRET_ENTRY_POINTS(MB_LIBSECRET_RESOLVE)
#undef MB_LIBSECRET_RESOLVE
    if (!complete) return std::nullopt;
    return symbols;
}

}  // namespace

const LibsecretSymbols* libsecret_symbols() {
    static const std::optional<LibsecretSymbols> symbols = load();
    return symbols ? &*symbols : nullptr;
}

}  // namespace mb
