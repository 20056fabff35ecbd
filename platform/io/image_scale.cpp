// Fitting sizes and scaling decoded surfaces down with SDL's stretch.

#include "platform/io/image_scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/io/image_decode.hpp"

namespace mb {

namespace {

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
SurfacePtr shrunk(SurfacePtr surface, int width, int height) {
    while (surface && surface->w >= 2 * width && surface->h >= 2 * height) {
        surface = stretched(surface.get(), surface->w / 2, surface->h / 2);
    }
    if (surface && (surface->w != width || surface->h != height)) {
        surface = stretched(surface.get(), width, height);
    }
    return surface;
}

}  // namespace

PictureSize fitted(PictureSize size, int max_side) {
    const std::int64_t longest = std::max(size.width, size.height);
    double scale = 1.0;
    if (max_side > 0 && longest > max_side) scale = max_side / static_cast<double>(longest);
    const double pixels = static_cast<double>(size.width) * static_cast<double>(size.height);
    if (pixels * scale * scale > static_cast<double>(kMaxPicturePixels))
        scale = std::sqrt(static_cast<double>(kMaxPicturePixels) / pixels);
    const auto side = [&](std::int64_t declared) {
        return std::max<std::int64_t>(1, std::llround(static_cast<double>(declared) * scale));
    };
    PictureSize kept{side(size.width), side(size.height)};
    // Rounding up, or a short side raised to one pixel, can leave the long one over the cap.
    if (kept.pixels() > kMaxPicturePixels) {
        if (kept.width >= kept.height) {
            kept.width = kMaxPicturePixels / kept.height;
        } else {
            kept.height = kMaxPicturePixels / kept.width;
        }
    }
    return kept;
}

// RGBA32 names the byte order R, G, B, A in memory on any endianness.
Image image_from_surface(SurfacePtr surface, int max_side) {
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    if (!surface) return {};
    const PictureSize kept = fitted({surface->w, surface->h}, max_side);
    surface =
        shrunk(std::move(surface), static_cast<int>(kept.width), static_cast<int>(kept.height));
    if (!surface || SDL_MUSTLOCK(surface.get())) return {};
    Image image(surface->w, surface->h);
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(image.pixel(0, y), pixels + static_cast<std::size_t>(y) * surface->pitch, row);
    }
    return image;
}

Image scaled_image(const Image& image, int max_side) {
    if (image.empty()) return {};
    // The surface only borrows the pixels; every step below writes to surfaces of its own.
    SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                                       image.width, image.height, 32,
                                                       image.width * 4, SDL_PIXELFORMAT_RGBA32));
    return image_from_surface(std::move(view), max_side);
}

}  // namespace mb
