#pragma once
// A picture that the renderer can draw. The CPU copy stays the source of truth; the renderer
// uploads it on first use and again whenever `revision` changes (the glyph atlas grows).

#include <memory>
#include <utility>

#include "platform/base/image.hpp"
#include "platform/base/object_serial.hpp"

namespace mb {

class Texture {
  public:
    explicit Texture(Image image) : image_(std::move(image)) {}

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }

    // For writers that grow the picture in place (the glyph atlas); bumps the revision.
    Image& edit() {
        ++revision_;
        return image_;
    }
    unsigned revision() const { return revision_; }
    std::uint64_t serial() const { return serial_; }

    // Owned by the renderer: its GPU copy, freed with the texture.
    mutable std::shared_ptr<void> gpu;

  private:
    Image image_;
    unsigned revision_ = 0;
    std::uint64_t serial_ = next_object_serial();
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace mb
