#pragma once
// The one texture that holds every rasterised glyph: white RGB with the coverage in alpha,
// packed in shelves. When full it grows (width and height double in turn up to kMaxSize);
// glyphs already placed keep their pixel position, so only normalised UVs change, and every
// change bumps the texture's revision for the renderer.

#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/base/texture.hpp"

namespace mb {

class GlyphAtlas {
  public:
    static constexpr int kMaxSize = 4096;

    explicit GlyphAtlas(int width = 512, int height = 256);

    // Reserves a cell of the given size; false when even the largest atlas has no room.
    bool allocate(glm::ivec2 size, glm::ivec2& position);
    // Writes coverage (one byte per pixel, rows of size.x) into a reserved cell.
    void write_coverage(glm::ivec2 position, glm::ivec2 size, const std::uint8_t* coverage);

    const TexturePtr& texture() const { return texture_; }
    glm::vec2 uv(glm::vec2 pixel) const;

  private:
    bool grow();

    TexturePtr texture_;
    int shelf_y_ = 0;       // top of the current shelf
    int shelf_height_ = 0;  // tallest cell on it
    int cursor_x_ = 0;      // next free column on it
};

}  // namespace mb
