#pragma once
// A picture that the renderer can draw. The CPU copy stays the source of truth; the renderer
// uploads it on first use and again whenever `revision` changes (the glyph atlas grows).
// A picture may come with its mipmap levels made beforehand (halves down to 1 x 1, made where
// it was decoded), so that the renderer uploads them instead of building them on its thread.

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/image.hpp"
#include "platform/base/object_serial.hpp"

namespace mb {

class Texture {
  public:
    explicit Texture(Image image, std::vector<Image> smaller_levels = {})
        : image_(std::move(image)), smaller_levels_(std::move(smaller_levels)) {}

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    // Mipmap levels 1, 2, ... (empty when none were made).
    const std::vector<Image>& smaller_levels() const { return smaller_levels_; }

    // For writers that grow the picture in place (the glyph atlas); bumps the revision.
    Image& edit() {
        ++revision_;
        smaller_levels_.clear();  // no longer the picture's
        return image_;
    }
    unsigned revision() const { return revision_; }
    std::uint64_t serial() const { return serial_; }

    // Owned by the renderer: its GPU copy, freed with the texture.
    mutable std::shared_ptr<void> gpu;

  private:
    Image image_;
    std::vector<Image> smaller_levels_;
    unsigned revision_ = 0;
    std::uint64_t serial_ = next_object_serial();
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace mb
