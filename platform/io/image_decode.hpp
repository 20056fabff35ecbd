#pragma once
// Picture decoding for PNG, JPEG, WebP, BMP and SVG through SDL_image, always to tightly packed
// RGBA8 rows. Other formats, garbage and broken data give an empty image; nothing throws. With a
// max side, a larger picture is scaled down (aspect kept) right after decoding, so that a
// texture is never bigger than the screen can show. SVG is rasterised once, at its own size.

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/base/image.hpp"
#include "platform/base/texture.hpp"

namespace mb {

// max_side: the largest width or height to keep; 0 keeps the decoded size.
Image decode_image(std::span<const std::uint8_t> bytes, int max_side = 0);
Image decode_image_file(const std::filesystem::path& path, int max_side = 0);

// A texture owning the picture; null for an empty image.
TexturePtr make_texture(Image image);
TexturePtr load_texture_file(const std::filesystem::path& path, int max_side = 0);

}  // namespace mb
