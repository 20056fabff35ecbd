// Fit-and-centre placement and drawing of TextureRect.

#include "platform/ui/texture_rect.hpp"

#include <algorithm>

namespace mb {

// Places the picture in the control's rect and queues one image there; draw_self draws nothing
// when image_rect comes back empty.
TextureRect::TextureRect(TexturePtr picture, std::string control_name)
    : Control(std::move(control_name)), texture(std::move(picture)) {}

Rect TextureRect::image_rect() const {
    const Rect& rect = get_global_rect();
    // Also keeps the divisions below from meeting a zero picture size.
    if (!texture || texture->width() <= 0 || texture->height() <= 0 || rect.empty()) return {};
    const glm::vec2 picture(static_cast<float>(texture->width()),
                            static_cast<float>(texture->height()));
    // The tighter axis decides: a 200 by 100 picture in a 100 by 100 rect gets min(0.5, 1) = 0.5,
    // so 100 by 50, placed 25 down.
    const float fit = std::min(rect.size.x / picture.x, rect.size.y / picture.y);
    const glm::vec2 size = picture * fit;
    return {rect.position + (rect.size - size) * 0.5f, size};
}

void TextureRect::draw_self(DrawContext& ctx) {
    const Rect where = image_rect();
    if (where.empty()) return;
    DrawImage cmd;
    cmd.position = where.position;
    cmd.size = where.size;
    cmd.texture = texture;
    cmd.tint = tint;
    ctx.out.add(std::move(cmd));
}

}  // namespace mb
