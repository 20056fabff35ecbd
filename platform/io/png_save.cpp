// PNG writing through SDL_image, from a surface that borrows the picture's own rows.

#include "platform/io/png_save.hpp"

#include "platform/io/picture_library_symbols.hpp"
#include "platform/io/sdl_surface.hpp"

namespace mb {

bool save_png(const Image& image, const std::filesystem::path& path) {
    const SdlImageSymbols* sdl_image = sdl_image_symbols();
    if (sdl_image == nullptr || image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return false;
    }
    // SDL wants a mutable pointer but only reads the pixels to encode them.
    const SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32));
    return surface && sdl_image->SavePNG(surface.get(), path.c_str()) == 0;
}

}  // namespace mb
