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

namespace {

Image half_of(const Image& source) {
    Image half(std::max(1, source.width / 2), std::max(1, source.height / 2));
    const int last_x = source.width - 1;
    const int last_y = source.height - 1;
    for (int y = 0; y < half.height; ++y) {
        const std::uint8_t* top = source.pixel(0, std::min(2 * y, last_y));
        const std::uint8_t* bottom = source.pixel(0, std::min(2 * y + 1, last_y));
        std::uint8_t* out = half.pixel(0, y);
        for (int x = 0; x < half.width; ++x) {
            const std::size_t left = static_cast<std::size_t>(std::min(2 * x, last_x)) * 4;
            const std::size_t right = static_cast<std::size_t>(std::min(2 * x + 1, last_x)) * 4;
            for (std::size_t c = 0; c < 4; ++c) {
                const unsigned sum =
                    top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                out[static_cast<std::size_t>(x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

}  // namespace

std::vector<Image> mip_chain(const Image& image) {
    std::vector<Image> levels;
    if (image.empty()) return levels;
    for (;;) {
        const Image& previous = levels.empty() ? image : levels.back();
        if (previous.width == 1 && previous.height == 1) return levels;
        Image next = half_of(previous);  // made before the vector may move what it reads
        levels.push_back(std::move(next));
    }
}

}  // namespace mb
