// Shelf packing and growth of the glyph atlas.

#include "platform/ui/glyph_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace mb {

namespace {

// Empty cells between glyphs so that linear filtering never picks up a neighbour.
constexpr int kPadding = 1;

// Unwritten pixels are already white, so write_coverage() only has to set alpha. The loop steps
// four bytes, one RGBA pixel, at a time.
Image blank_atlas(int width, int height) {
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;  // white, alpha 0
    }
    return image;
}

}  // namespace

GlyphAtlas::GlyphAtlas(int width, int height)
    : texture_(std::make_shared<Texture>(blank_atlas(width, height))) {}

// Fills the current shelf from left to right and opens a new one below it when the row is full.
// Only the last shelf may get taller, which is harmless because nothing lies below it yet. The
// loop ends because each successful grow() doubles a side up to kMaxSize.
bool GlyphAtlas::allocate(glm::ivec2 size, glm::ivec2& position) {
    const int w = size.x + kPadding;
    const int h = size.y + kPadding;
    for (;;) {
        const int width = texture_->width();
        const int height = texture_->height();
        if (cursor_x_ + w > width && w <= width) {  // next shelf
            shelf_y_ += shelf_height_;
            shelf_height_ = 0;
            cursor_x_ = 0;
        }
        if (w <= width && shelf_y_ + h <= height) {
            position = {cursor_x_, shelf_y_};
            cursor_x_ += w;
            shelf_height_ = std::max(shelf_height_, h);
            return true;
        }
        if (!grow()) return false;
    }
}

// From 512x256 the sizes run 512x512, 512x1024, 1024x1024, 1024x2048 and so on. Old rows are
// copied to the same coordinates, so the shelf cursor stays valid.
bool GlyphAtlas::grow() {
    const Image& old = texture_->image();
    int width = old.width;
    int height = old.height;
    // Doubling the height keeps the shelves; widen only when the shelves are already tall.
    if (height < width * 2 && height < kMaxSize) {
        height *= 2;
    } else if (width < kMaxSize) {
        width *= 2;
    } else {
        return false;
    }
    Image bigger = blank_atlas(width, height);
    const std::size_t row_bytes = static_cast<std::size_t>(old.width) * 4;
    for (int y = 0; y < old.height; ++y)
        std::memcpy(bigger.pixel(0, y), old.pixel(0, y), row_bytes);
    // `old` refers to the image replaced here, so the copy has to come first.
    texture_->edit() = std::move(bigger);
    return true;
}

void GlyphAtlas::write_coverage(glm::ivec2 position, glm::ivec2 size,
                                const std::uint8_t* coverage) {
    Image& image = texture_->edit();
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            image.pixel(position.x + x, position.y + y)[3] =
                coverage[static_cast<std::size_t>(y) * size.x + x];
        }
    }
}

// Divides by the current size, so a UV worked out before a grow() is stale: x = 256 gives 0.5 at
// width 512 but 0.25 at 1024.
glm::vec2 GlyphAtlas::uv(glm::vec2 pixel) const {
    return {pixel.x / static_cast<float>(texture_->width()),
            pixel.y / static_cast<float>(texture_->height())};
}

}  // namespace mb
