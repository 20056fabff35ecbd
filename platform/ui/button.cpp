// Default looks, press tracking and drawing of Button.

#include "platform/ui/button.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/ui/ui_tree.hpp"

namespace mb {

StyleBox Button::default_normal_style() {
    return {{0.24f, 0.26f, 0.3f, 0.95f}, 6.0f, {0.42f, 0.45f, 0.52f, 1.0f}, 1.0f};
}
StyleBox Button::default_hover_style() {
    return {{0.31f, 0.34f, 0.39f, 0.95f}, 6.0f, {0.55f, 0.58f, 0.65f, 1.0f}, 1.0f};
}
StyleBox Button::default_pressed_style() {
    return {{0.16f, 0.17f, 0.2f, 0.95f}, 6.0f, {0.42f, 0.45f, 0.52f, 1.0f}, 1.0f};
}
// Neutral grey, clearly unlike any coloured look a game gives its enabled buttons.
StyleBox Button::default_disabled_style() {
    return {{0.34f, 0.34f, 0.34f, 0.5f}, 6.0f, {0.58f, 0.58f, 0.58f, 0.5f}, 1.0f};
}
glm::vec4 Button::default_font_color() {
    return {0.95f, 0.95f, 0.95f, 1.0f};
}
glm::vec4 Button::default_disabled_font_color() {
    return {0.8f, 0.8f, 0.8f, 0.45f};
}

Button::Button(std::string button_text, std::string control_name)
    : Control(std::move(control_name)),
      text(std::move(button_text)),
      font_color(default_font_color()),
      font_color_disabled(default_disabled_font_color()),
      style_normal(default_normal_style()),
      style_hover(default_hover_style()),
      style_pressed(default_pressed_style()),
      style_disabled(default_disabled_style()) {}

// Shared path for a press, returning whether it was accepted; an enabled button without a handler
// still returns true. The tree's hook runs before the button's own handler.
bool Button::activate() {
    if (disabled) return false;
    if (tree() && tree()->on_button_pressed) tree()->on_button_pressed(*this);
    // A copy: the handler may replace on_pressed or free this button's parent row.
    const auto handler = on_pressed;
    if (handler) handler();
    return true;
}

// The order sets the priority: disabled hides every other state, and a pressed look wins over
// hover.
const StyleBox& Button::current_style() const {
    if (disabled) return style_disabled;
    if (looks_pressed()) return style_pressed;
    if (hovered_) return style_hover;
    return style_normal;
}

const glm::vec4& Button::current_font_color() const {
    return disabled ? font_color_disabled : font_color;
}

// Width left for text between the side margins, in pixels. 0 means no wrapping, which is also what
// an unplaced button of zero width yields through the clamp.
float Button::wrap_width(float scale) const {
    // Before the first placement the width is unknown; measure unwrapped until then.
    if (!autowrap) return 0.0f;
    return std::max(0.0f, get_global_rect().size.x - 2.0f * content_margin.x * scale);
}

glm::vec2 Button::content_minimum_size(LayoutContext& ctx) {
    const glm::vec2 margins = content_margin * (2.0f * ctx.scale);
    const int pixels = ctx.font_pixels(font_size);
    // Remembered so that layout_children can tell whether the height returned here was measured at
    // the width finally given.
    wrapped_at_ = wrap_width(ctx.scale);
    const TextLayout& layout = cache_.get(ctx.font, text, pixels, wrapped_at_);
    // Clipped text asks for no width of its own, so a long label cannot widen the button.
    float width = clip_text ? 0.0f : layout.size.x;
    if (autowrap && !clip_text) {
        width = 0.0f;
        std::size_t start = 0;
        // Wrapped text needs only the width of its widest word, as lines break at spaces and
        // newlines. For "Play again" the pieces are "Play" and "again". Without a further
        // separator, end becomes text.size() and start then passes it, which ends the loop; empty
        // text takes one pass.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
            width = std::max(
                width, ctx.font.measure(std::string_view(text).substr(start, end - start), pixels));
            start = end + 1;
        }
    }
    return {margins.x + width, margins.y + layout.size.y};
}

void Button::layout_children(LayoutContext& ctx) {
    // The height needed depends on the width just given: measure again if it changed.
    if (autowrap && std::abs(wrap_width(ctx.scale) - wrapped_at_) > 0.5f) ctx.relayout = true;
    Control::layout_children(ctx);
}

void Button::draw_self(DrawContext& ctx) {
    const Rect& rect = get_global_rect();
    draw_style_box(current_style(), rect, ctx.scale, ctx.out);
    if (text.empty()) return;
    const TextLayout& layout =
        cache_.get(ctx.font, text, ctx.font_pixels(font_size), wrap_width(ctx.scale));
    const glm::vec2 margin = content_margin * ctx.scale;
    const Rect box = rect.inset(margin.x, margin.y, margin.x, margin.y);
    // Clips to the whole button, margins included. Push and pop hang on the same flag and nothing
    // returns between them, so the clip stack stays balanced.
    if (clip_text) ctx.out.add(DrawClipPush{rect.position, rect.size});
    emit_text(ctx.font, layout, box, HAlign::center, VAlign::center, current_font_color(), ctx.out);
    if (clip_text) ctx.out.add(DrawClipPop{});
}

void Button::pointer_pressed(glm::vec2 /*position*/) {
    // A press that begins while disabled is not armed, so enabling the button before the release
    // does not trigger it.
    pressed_ = !disabled;
    pointer_inside_ = true;
}

void Button::pointer_moved(glm::vec2 position) {
    // Leaving the button does not disarm the press; the pointer may come back and release inside.
    pointer_inside_ = contains(position);
}

void Button::pointer_released(glm::vec2 /*position*/, bool inside) {
    const bool was_pressed = pressed_;
    pressed_ = false;
    pointer_inside_ = false;
    // The press state is cleared before activate, because the handler may free the button; no
    // member may be touched after this call.
    if (was_pressed && inside) activate();
}

// Ends the press without activating, unlike a release.
void Button::pointer_cancelled() {
    pressed_ = false;
    pointer_inside_ = false;
}

void Button::touch_held(bool held) {
    touch_held_ = held;
}

void Button::hover_changed(bool hovered) {
    hovered_ = hovered;
}

}  // namespace mb
