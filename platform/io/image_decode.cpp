// Picture decoding: sniff the format from the bytes, decode with SDL_image, convert to RGBA8
// and scale down when asked.

#include "platform/io/image_decode.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/io/files.hpp"
#include "platform/io/sdl_surface.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace mb {

namespace {

// SDL_image 2.6 leaks nanosvg's 16-byte image record when an SVG parses to no size (no
// width, height or shapes); the leak checker is told to look away from that call only.
SDL_Surface* load_svg(SDL_RWops* rw) {
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler upstream_leak;
#endif
    return IMG_LoadSVG_RW(rw);
}

// Only the formats the engine promises; the other decoders of SDL_image never see our bytes.
struct Format {
    int (*is)(SDL_RWops*);
    SDL_Surface* (*load)(SDL_RWops*);
};
constexpr Format kFormats[] = {
    {IMG_isPNG, IMG_LoadPNG_RW}, {IMG_isJPG, IMG_LoadJPG_RW}, {IMG_isWEBP, IMG_LoadWEBP_RW},
    {IMG_isBMP, IMG_LoadBMP_RW}, {IMG_isSVG, load_svg},
};

SurfacePtr load_surface(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return nullptr;
    SurfacePtr surface;
    for (const Format& format : kFormats) {
        if (format.is(rw)) {  // each test rewinds the stream
            surface.reset(format.load(rw));
            break;
        }
    }
    SDL_RWclose(rw);
    return surface;
}

SurfacePtr stretched(SDL_Surface* source, int width, int height) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!target) return nullptr;
    if (SDL_SoftStretchLinear(source, nullptr, target.get(), nullptr) != 0 &&
        SDL_SoftStretch(source, nullptr, target.get(), nullptr) != 0) {
        return nullptr;
    }
    return target;
}

// Halving steps first: a bilinear step that halves averages every source pixel, where one
// large bilinear step would skip most of them and alias.
SurfacePtr shrunk(SurfacePtr surface, int max_side) {
    const int longest = std::max(surface->w, surface->h);
    if (max_side <= 0 || longest <= max_side) return surface;
    const double scale = static_cast<double>(max_side) / longest;
    const int width = std::max(1, static_cast<int>(std::lround(surface->w * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(surface->h * scale)));
    while (surface && surface->w >= 2 * width && surface->h >= 2 * height) {
        surface = stretched(surface.get(), surface->w / 2, surface->h / 2);
    }
    if (surface && (surface->w != width || surface->h != height)) {
        surface = stretched(surface.get(), width, height);
    }
    return surface;
}

// RGBA32 names the byte order R, G, B, A in memory on any endianness.
Image image_from(SDL_Surface* decoded, int max_side) {
    SurfacePtr surface(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0));
    if (surface) surface = shrunk(std::move(surface), max_side);
    if (!surface || SDL_MUSTLOCK(surface.get())) return {};
    Image image(surface->w, surface->h);
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(image.pixel(0, y), pixels + static_cast<std::size_t>(y) * surface->pitch, row);
    }
    return image;
}

}  // namespace

Image decode_image(std::span<const std::uint8_t> bytes, int max_side) {
    const SurfacePtr decoded = load_surface(bytes);
    if (!decoded || decoded->w <= 0 || decoded->h <= 0) return {};
    return image_from(decoded.get(), max_side);
}

Image decode_image_file(const std::filesystem::path& path, int max_side) {
    const std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(path);
    return bytes ? decode_image(*bytes, max_side) : Image{};
}

TexturePtr make_texture(Image image) {
    if (image.empty()) return nullptr;
    return std::make_shared<Texture>(std::move(image));
}

TexturePtr load_texture_file(const std::filesystem::path& path, int max_side) {
    return make_texture(decode_image_file(path, max_side));
}

}  // namespace mb
