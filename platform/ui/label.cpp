// Text layout, minimum size and drawing of Label.

#include "platform/ui/label.hpp"

#include <cmath>

namespace mb {

Label::Label(std::string label_text, std::string control_name)
    : Control(std::move(control_name)), text(std::move(label_text)) {
    mouse_filter = MouseFilter::ignore;
}

float Label::wrap_width() const {
    // Before the first placement the width is unknown; measure unwrapped until then.
    return autowrap ? get_global_rect().size.x : 0.0f;
}

glm::vec2 Label::content_minimum_size(LayoutContext& ctx) {
    wrapped_at_ = wrap_width();
    const TextLayout& layout = cache_.get(ctx.font, text, ctx.font_pixels(font_size), wrapped_at_);
    return autowrap ? glm::vec2(0.0f, layout.size.y) : layout.size;
}

void Label::layout_children(LayoutContext& ctx) {
    // The height needed depends on the width just given: measure again if it changed.
    if (autowrap && std::abs(wrap_width() - wrapped_at_) > 0.5f) ctx.relayout = true;
    Control::layout_children(ctx);
}

void Label::draw_self(DrawContext& ctx) {
    if (text.empty()) return;
    const TextLayout& layout = cache_.get(ctx.font, text, ctx.font_pixels(font_size), wrap_width());
    emit_text(ctx.font, layout, get_global_rect(), horizontal_alignment, vertical_alignment,
              font_color, ctx.out);
}

}  // namespace mb
