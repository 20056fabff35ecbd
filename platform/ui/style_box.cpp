// Turning a StyleBox into a draw command.

#include "platform/ui/style_box.hpp"

#include <algorithm>

namespace mb {

// Scales a style's lengths to pixels and queues one rectangle, or nothing when neither fill nor
// border would show.
void draw_style_box(const StyleBox& style, const Rect& rect, float scale, DrawList& out) {
    const bool has_border = style.border_width > 0.0f && style.border_color.w > 0.0f;
    if (rect.empty() || (style.fill.w <= 0.0f && !has_border)) return;
    DrawRect cmd;
    cmd.position = rect.position;
    cmd.size = rect.size;
    cmd.fill = style.fill;
    // At most half the shorter side: a 100 by 20 rect with radius 8 at scale 2 gets min(16, 10) =
    // 10.
    cmd.corner_radius =
        std::min(style.corner_radius * scale, 0.5f * std::min(rect.size.x, rect.size.y));
    if (has_border) {
        cmd.border_color = style.border_color;
        // A visible border never gets thinner than one pixel, even when the scale is small.
        cmd.border_width = std::max(1.0f, style.border_width * scale);
    }
    out.add(cmd);
}

glm::vec4 lightened(const glm::vec4& c, float f) {
    return {c.x + (1.0f - c.x) * f, c.y + (1.0f - c.y) * f, c.z + (1.0f - c.z) * f, c.w};
}

glm::vec4 darkened(const glm::vec4& c, float f) {
    return {c.x * (1.0f - f), c.y * (1.0f - f), c.z * (1.0f - f), c.w};
}

}  // namespace mb
