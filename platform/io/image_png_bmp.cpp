// PNG and BMP: SDL_image decodes them whole, so their size is read from the header first, with
// SDL's own readers, at the offsets the formats fix.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/io/image_codecs.hpp"
#include "platform/io/picture_library_symbols.hpp"

namespace mb {

namespace {

// Bit depth, colour type and the rest of a PNG's IHDR follow its width and height.
constexpr Sint64 kPngChunkTypeAt = 12;
constexpr Sint64 kBmpInfoHeaderAt = 14;
constexpr Uint32 kBmpCoreHeaderSize = 12;  // 16-bit sides, from OS/2
constexpr Uint32 kBmpInfoHeaderSize = 40;  // and the later, longer versions of it

// Neither format allows a side over 2^31 - 1; sides in range keep products in range too.
std::optional<PictureSize> in_range(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PictureSize{width, height};
}

}  // namespace

std::optional<PictureSize> png_declared_size(ImageBytes bytes) {
    const RwPtr rw = read_stream(bytes);
    char type[4] = {};
    if (!rw || SDL_RWseek(rw.get(), kPngChunkTypeAt, RW_SEEK_SET) < 0 ||
        SDL_RWread(rw.get(), type, sizeof type, 1) != 1 || std::memcmp(type, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const Uint32 width = SDL_ReadBE32(rw.get());
    const Uint32 height = SDL_ReadBE32(rw.get());
    return in_range(width, height);
}

// The sides as SDL_LoadBMP_RW reads them; a negative height only means rows run top down.
std::optional<PictureSize> bmp_declared_size(ImageBytes bytes) {
    const RwPtr rw = read_stream(bytes);
    if (!rw || SDL_RWseek(rw.get(), kBmpInfoHeaderAt, RW_SEEK_SET) < 0) return std::nullopt;
    const Uint32 header_size = SDL_ReadLE32(rw.get());
    if (header_size == kBmpCoreHeaderSize) {
        const Uint16 width = SDL_ReadLE16(rw.get());
        const Uint16 height = SDL_ReadLE16(rw.get());
        return in_range(width, height);
    }
    if (header_size < kBmpInfoHeaderSize) return std::nullopt;
    const auto width = static_cast<Sint32>(SDL_ReadLE32(rw.get()));
    const auto height = static_cast<Sint32>(SDL_ReadLE32(rw.get()));
    return in_range(width, std::llabs(height));
}

SurfacePtr decode_png(ImageBytes bytes, PictureSize, PictureSize) {
    return decode_with_sdl(sdl_image_symbols()->LoadPNG_RW, bytes);
}

SurfacePtr decode_bmp(ImageBytes bytes, PictureSize, PictureSize) {
    return decode_with_sdl(sdl_image_symbols()->LoadBMP_RW, bytes);
}

}  // namespace mb
