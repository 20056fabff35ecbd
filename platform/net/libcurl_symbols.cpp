#include "platform/net/libcurl_symbols.hpp"

#include <atomic>
#include <cstdio>
#include <optional>

#include "platform/base/first_use_library.hpp"

namespace mb {
namespace {

// The soname of Debian's libcurl4, whose ABI the header describes.
constexpr const char* kLibcurlSoname = "libcurl.so.4";

std::atomic<bool> loaded{false};

// Never closed, and curl_global_cleanup never called: the TLS library's global state lives as
// long as the process.
std::optional<LibcurlSymbols> load() {
    std::optional<LibcurlSymbols> symbols =
        load_library_symbols<LibcurlSymbols>(kLibcurlSoname, [](auto entry, LibcurlSymbols& table) {
#define MB_LIBCURL_RESOLVE(name) entry("curl_" #name, table.name);
            MB_LIBCURL_ENTRY_POINTS(MB_LIBCURL_RESOLVE)
#undef MB_LIBCURL_RESOLVE
        });
    if (symbols && symbols->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "not loaded: %s failed to initialise\n", kLibcurlSoname);
        return std::nullopt;
    }
    return symbols;
}

}  // namespace

const LibcurlSymbols* libcurl_symbols() {
    static const std::optional<LibcurlSymbols> symbols = load();
    loaded.store(symbols.has_value(), std::memory_order_release);
    return symbols ? &*symbols : nullptr;
}

bool libcurl_loaded() {
    return loaded.load(std::memory_order_acquire);
}

}  // namespace mb
