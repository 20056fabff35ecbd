#pragma once
// Picture decoding for PNG, JPEG, WebP, BMP and SVG, always to tightly packed RGBA8 rows. Other
// formats, garbage and broken data give an empty image; nothing throws. The size a picture
// declares is read from its header first: one over kMaxPicturePixels is refused before a pixel
// is decoded, and so is an SVG file over kMaxSvgBytes. With a max side, the picture comes back no
// larger (aspect kept); JPEG and WebP decode scaled and SVG rasterises at that size, so a big file
// never becomes a full-size bitmap.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/base/image.hpp"
#include "platform/base/texture.hpp"

namespace mb {

// 16 Mpx (4096 x 4096): PNG, BMP, lossless WebP and progressive JPEG hold the whole picture while
// they decode (4 to 6 bytes a pixel), so one decode stays near 100 MB and a fraction of a second.
// That still admits 4K frames and 12-Mpx photos, and is four times the largest texture kept.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;
// An SVG costs what its paths cost, whatever size it declares: nanosvg cuts every curve into up
// to 1024 segments, so a file of far-flung curves takes some 9 ms a KiB to draw. 128 KiB keeps
// that near a second at full screen; flat vector art is far smaller.
inline constexpr std::size_t kMaxSvgBytes = 128 * 1024;

// max_side: the largest width or height to keep; 0 keeps the declared size.
Image decode_image(std::span<const std::uint8_t> bytes, int max_side = 0);
Image decode_image_file(const std::filesystem::path& path, int max_side = 0);
// About the pixel memory decoding these bytes at that side holds while it runs: the whole
// picture for PNG and BMP, which decode only whole, the kept size for the rest. 0 for bytes
// that would not be decoded.
std::size_t decode_working_bytes(std::span<const std::uint8_t> bytes, int max_side = 0);

// A texture owning the picture (and its mipmaps when given); null for an empty image.
TexturePtr make_texture(Image image, std::vector<Image> smaller_levels = {});
TexturePtr load_texture_file(const std::filesystem::path& path, int max_side = 0);

}  // namespace mb
