/*
 * Fills tables of function pointers with image library functions linked into the program itself,
 * so nothing is looked up at run time. An accessor passes a filler that expands its table's
 * entry-point list through the matching macro; the first call builds the table, and later ones
 * return the same address, which is never null.
 */
#include "platform/io/picture_library_symbols.hpp"

namespace mb {
namespace {

// One table of each type, filled once.
template <typename Symbols, typename Fill>
const Symbols* linked(Fill fill) {
    static const Symbols symbols = [&] {
        Symbols table;
        fill(table);
        return table;
    }();
    return &symbols;
}

#define MB_LINKED_SDL_IMAGE(name) table.name = &::IMG_##name;
#define MB_LINKED_TURBOJPEG(name) table.name = &::tj##name;
#define MB_LINKED_WEBP(name) table.name = &::WebP##name;

}  // namespace

const SdlImageSymbols* sdl_image_symbols() {
    return linked<SdlImageSymbols>([](SdlImageSymbols& table) {
        // The pointers have to be in place first, because Init is then called through the table.
        MB_SDL_IMAGE_ENTRY_POINTS(MB_LINKED_SDL_IMAGE)
        table.Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
    });
}

const TurboJpegSymbols* turbojpeg_symbols() {
    return linked<TurboJpegSymbols>(
        [](TurboJpegSymbols& table) { MB_TURBOJPEG_ENTRY_POINTS(MB_LINKED_TURBOJPEG) });
}

const WebpSymbols* webp_symbols() {
    return linked<WebpSymbols>([](WebpSymbols& table) { MB_WEBP_ENTRY_POINTS(MB_LINKED_WEBP) });
}

}  // namespace mb
