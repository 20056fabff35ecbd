// Drawing of ColorRect.

#include "platform/ui/color_rect.hpp"

namespace mb {

// Emits a single flat DrawRect over the rect from the last layout, or nothing when the colour's
// alpha is zero or the rect is empty.
ColorRect::ColorRect(glm::vec4 fill_color, std::string control_name)
    : Control(std::move(control_name)), color(fill_color) {}

void ColorRect::draw_self(DrawContext& ctx) {
    const Rect& rect = get_global_rect();
    if (color.w <= 0.0f || rect.empty()) return;
    DrawRect cmd;
    cmd.position = rect.position;
    cmd.size = rect.size;
    cmd.fill = color;
    ctx.out.add(cmd);
}

}  // namespace mb
