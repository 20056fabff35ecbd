/*
 * Gives each of three picture libraries its own table of function pointers, filled on first use
 * and handed out by address. The tables live in function-local statics, so a failed load is
 * remembered as null and not tried again. The libraries load independently: one that is missing
 * leaves the others usable.
 */
#include "platform/io/picture_library_symbols.hpp"

#include <optional>

#include "platform/base/first_use_library.hpp"

namespace mb {
namespace {

// The sonames of Debian's libsdl2-image-2.0-0, libturbojpeg0 and libwebp7, whose ABIs the
// headers describe.
constexpr const char* kSdlImageSoname = "libSDL2_image-2.0.so.0";
constexpr const char* kTurboJpegSoname = "libturbojpeg.so.0";
constexpr const char* kWebpSoname = "libwebp.so.7";

// The prefix the table's names drop is put back for the lookup: Destroy in the TurboJPEG list
// becomes entry("tjDestroy", table.Destroy).
#define MB_RESOLVE_SDL_IMAGE(name) entry("IMG_" #name, table.name);
#define MB_RESOLVE_TURBOJPEG(name) entry("tj" #name, table.name);
#define MB_RESOLVE_WEBP(name) entry("WebP" #name, table.name);

std::optional<SdlImageSymbols> load_sdl_image() {
    std::optional<SdlImageSymbols> symbols = load_library_symbols<SdlImageSymbols>(
        kSdlImageSoname,
        [](auto entry, SdlImageSymbols& table) { MB_SDL_IMAGE_ENTRY_POINTS(MB_RESOLVE_SDL_IMAGE) });
    // Runs while the caller's static is still being initialised, so no thread gets the table
    // before this call has returned.
    if (symbols) symbols->Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
    return symbols;
}

}  // namespace

const SdlImageSymbols* sdl_image_symbols() {
    static const std::optional<SdlImageSymbols> symbols = load_sdl_image();
    return symbols ? &*symbols : nullptr;
}

const TurboJpegSymbols* turbojpeg_symbols() {
    static const std::optional<TurboJpegSymbols> symbols = load_library_symbols<TurboJpegSymbols>(
        kTurboJpegSoname, [](auto entry, TurboJpegSymbols& table) {
            MB_TURBOJPEG_ENTRY_POINTS(MB_RESOLVE_TURBOJPEG)
        });
    return symbols ? &*symbols : nullptr;
}

const WebpSymbols* webp_symbols() {
    static const std::optional<WebpSymbols> symbols = load_library_symbols<WebpSymbols>(
        kWebpSoname, [](auto entry, WebpSymbols& table) { MB_WEBP_ENTRY_POINTS(MB_RESOLVE_WEBP) });
    return symbols ? &*symbols : nullptr;
}

}  // namespace mb
