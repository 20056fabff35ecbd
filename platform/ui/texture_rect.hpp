#pragma once
// A picture scaled to fit inside the control's rect with its aspect ratio kept, centred.

#include "platform/base/texture.hpp"
#include "platform/ui/control.hpp"

namespace mb {

class TextureRect : public Control {
  public:
    explicit TextureRect(TexturePtr picture = nullptr, std::string control_name = {});
    TexturePtr texture;
    glm::vec4 tint{1.0f};

    // Where the picture lands (pixels, after layout); empty without a picture.
    Rect image_rect() const;

  protected:
    void draw_self(DrawContext& ctx) override;
};

}  // namespace mb
