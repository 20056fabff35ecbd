// Drawing of Panel.

#include "platform/ui/panel.hpp"

namespace mb {

StyleBox Panel::default_style() {
    return {{0.13f, 0.14f, 0.17f, 0.92f}, 6.0f, {0.32f, 0.34f, 0.4f, 1.0f}, 1.0f};
}

Panel::Panel(std::string control_name) : Control(std::move(control_name)), style(default_style()) {}

// Reads `style` on each draw, so a changed style shows at the next one without a new layout.
void Panel::draw_self(DrawContext& ctx) {
    draw_style_box(style, get_global_rect(), ctx.scale, ctx.out);
}

}  // namespace mb
