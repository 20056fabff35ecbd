#pragma once
// A shared library loaded with dlopen when first needed rather than linked, for the libraries
// only some players need: each would otherwise load, and be searched by every later symbol
// lookup, at every start. Loaded for good and with its symbols kept to itself.

#include <optional>
#include <type_traits>

namespace mb {

// Null, with the loader's reason written to the standard error, when the library is missing.
void* open_library_for_good(const char* soname);
// Null, with the reason written, when the library has no such entry point.
void* library_entry_point(void* library, const char* name);

// The table of entry points `resolve(entry, table)` names through `entry(name, member)`; none
// when the library or one of them is missing.
template <typename Symbols, typename Resolve>
std::optional<Symbols> load_library_symbols(const char* soname, Resolve resolve) {
    void* library = open_library_for_good(soname);
    if (!library) return std::nullopt;
    Symbols symbols;
    bool complete = true;
    const auto entry = [&](const char* name, auto& member) {
        member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(
            library_entry_point(library, name));
        complete = complete && member != nullptr;
    };
    resolve(entry, symbols);
    if (!complete) return std::nullopt;
    return symbols;
}

}  // namespace mb
