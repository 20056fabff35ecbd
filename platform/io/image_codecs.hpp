#pragma once
// The per-format halves of decode_image. Each format reads the size its picture declares from
// the header alone, and decodes to an SDL surface: at the target size or a little above where
// the codec can scale while decoding, at the declared size where it cannot.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/io/sdl_surface.hpp"

namespace mb {

using ImageBytes = std::span<const std::uint8_t>;

struct PictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    std::int64_t pixels() const { return width * height; }
    bool operator==(const PictureSize&) const = default;
};

struct RwClose {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwClose>;

// The bytes as a read-only SDL stream; null when there are none or too many for one.
RwPtr read_stream(ImageBytes bytes);

// Sizes from the headers, for bytes the format's SDL_image sniffer accepted; nothing when the
// header is cut or makes no sense. SVG gives nothing also when its size is not in pixels.
std::optional<PictureSize> png_declared_size(ImageBytes bytes);
std::optional<PictureSize> bmp_declared_size(ImageBytes bytes);
std::optional<PictureSize> jpeg_declared_size(ImageBytes bytes);
std::optional<PictureSize> webp_declared_size(ImageBytes bytes);
std::optional<PictureSize> svg_declared_size(ImageBytes bytes);

SurfacePtr decode_png(ImageBytes bytes, PictureSize declared, PictureSize target);
SurfacePtr decode_bmp(ImageBytes bytes, PictureSize declared, PictureSize target);
SurfacePtr decode_jpeg(ImageBytes bytes, PictureSize declared, PictureSize target);
SurfacePtr decode_webp(ImageBytes bytes, PictureSize declared, PictureSize target);
SurfacePtr decode_svg(ImageBytes bytes, PictureSize declared, PictureSize target);

// SDL_image's decoder for the whole picture, at its own size.
SurfacePtr decode_with_sdl(SDL_Surface* (*load)(SDL_RWops*), ImageBytes bytes);

}  // namespace mb
