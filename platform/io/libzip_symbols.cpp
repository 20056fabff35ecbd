#include "platform/io/libzip_symbols.hpp"

#include <optional>

#include "platform/base/first_use_library.hpp"

namespace mb {
namespace {

// The soname of Debian's libzip4, whose ABI the header describes.
constexpr const char* kLibzipSoname = "libzip.so.4";

std::optional<LibzipSymbols> load() {
    return load_library_symbols<LibzipSymbols>(kLibzipSoname, [](auto entry, LibzipSymbols& table) {
#define MB_LIBZIP_RESOLVE(name) entry("zip_" #name, table.name);
        MB_LIBZIP_ENTRY_POINTS(MB_LIBZIP_RESOLVE)
#undef MB_LIBZIP_RESOLVE
    });
}

}  // namespace

const LibzipSymbols* libzip_symbols() {
    static const std::optional<LibzipSymbols> symbols = load();
    return symbols ? &*symbols : nullptr;
}

}  // namespace mb
