// Editing, caret placement and drawing of LineEdit.

#include "platform/ui/line_edit.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/font.hpp"
#include "platform/ui/text_layout.hpp"
#include "platform/ui/ui_tree.hpp"
#include "platform/ui/utf8.hpp"

namespace mb {

namespace {

// Three bytes in UTF-8, which is where the reserve in display_text() gets its factor.
constexpr const char* kMaskBullet = "\u2022";
constexpr float kMinimumWidthInEms = 4.0f;
constexpr float kCaretWidth = 1.5f;  // units

// Typed or pasted text without line breaks and other control characters.
std::string printable(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below,
        // which would strip every non-ASCII character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
    }
    return out;
}

}  // namespace

LineEdit::LineEdit(std::string placeholder_text, std::string control_name)
    : Control(std::move(control_name)),
      placeholder(std::move(placeholder_text)),
      style_normal{{0.1f, 0.11f, 0.14f, 0.95f}, 6.0f, {0.36f, 0.38f, 0.44f, 1.0f}, 1.0f},
      style_focus{{0.1f, 0.11f, 0.14f, 0.95f}, 6.0f, {0.62f, 0.7f, 0.85f, 1.0f}, 2.0f} {}

// Sets text_, length_, caret_ and anchor_ together, since the other methods rely on length_
// matching text_ and on both ends of the selection lying within it.
void LineEdit::set_text(std::string value) {
    value = printable(value);
    if (max_length > 0 && utf8_length(value) > max_length) {
        // Cuts at the byte where code point max_length starts, so no sequence is split.
        value.resize(utf8_offset(value, max_length));
    }
    text_ = std::move(value);
    length_ = utf8_length(text_);
    caret_ = length_;
    anchor_ = caret_;
}

void LineEdit::set_caret(std::size_t index) {
    move_caret(index, false);
}

// Moves the caret, clamped to the text's end. With `extend` the anchor stays behind and the span
// between the two becomes the selection; without it the selection collapses.
void LineEdit::move_caret(std::size_t index, bool extend) {
    caret_ = std::min(index, length_);
    if (!extend) anchor_ = caret_;
}

// The anchor may lie on either side of the caret, so the pair is sorted. It holds copies, which
// lets callers go on using it while erase() changes both members.
std::pair<std::size_t, std::size_t> LineEdit::selection() const {
    return std::minmax(anchor_, caret_);
}

void LineEdit::select_all() {
    anchor_ = 0;
    caret_ = length_;
}

// Focus is kept by the tree alone; a control outside a tree has none.
bool LineEdit::has_focus() const {
    return tree() && tree()->focused() == this;
}

// One bullet per code point keeps caret and selection indices the same for the masked and the
// plain text.
std::string LineEdit::display_text() const {
    if (!secret) return text_;
    std::string masked;
    masked.reserve(length_ * 3);
    for (std::size_t i = 0; i < length_; ++i) masked += kMaskBullet;
    return masked;
}

void LineEdit::erase(std::size_t from, std::size_t to) {
    const std::size_t begin = utf8_offset(text_, from);
    text_.erase(begin, utf8_offset(text_, to) - begin);
    length_ -= to - from;
    caret_ = from;
    anchor_ = from;
}

bool LineEdit::erase_selection() {
    if (!has_selection()) return false;
    const auto [from, to] = selection();
    erase(from, to);
    return true;
}

void LineEdit::insert_text(std::string_view typed) {
    std::string clean = printable(typed);
    std::size_t count = utf8_length(clean);
    if (max_length > 0) {
        const auto [from, to] = selection();
        // The selection is about to be replaced, so it doesn't count against the limit: with
        // max_length 10, ten code points and three selected, there is room for three. If the text
        // already exceeds the limit, room is 0 rather than a wrapped unsigned value.
        const std::size_t kept = length_ - (to - from);
        const std::size_t room = max_length > kept ? max_length - kept : 0;
        if (count > room) {
            clean.resize(utf8_offset(clean, room));
            count = room;
        }
    }
    // Tested before the selection is erased, so input with nothing to insert changes nothing and
    // fires no callback.
    if (clean.empty()) return;
    // Leaves the caret at the selection's start, which is where the new text goes.
    erase_selection();
    text_.insert(utf8_offset(text_, caret_), clean);
    // Must precede move_caret(), which clamps to length_.
    length_ += count;
    move_caret(caret_ + count, false);
    changed();
}

// At the start of the text with no selection nothing is removed, and on_text_changed stays silent.
void LineEdit::delete_backward() {
    if (erase_selection()) {
        changed();
    } else if (caret_ > 0) {
        erase(caret_ - 1, caret_);
        changed();
    }
}

void LineEdit::delete_forward() {
    if (erase_selection()) {
        changed();
    } else if (caret_ < length_) {
        erase(caret_, caret_ + 1);
        changed();
    }
}

std::string LineEdit::copyable_selection() const {
    if (secret || !has_selection()) return {};
    const auto [from, to] = selection();
    const std::size_t begin = utf8_offset(text_, from);
    return text_.substr(begin, utf8_offset(text_, to) - begin);
}

void LineEdit::copy_selection(bool cut) {
    const std::string copied = copyable_selection();
    // Also covers secret mode, so a cut there leaves the text in place.
    if (copied.empty()) return;
    if (tree()) tree()->copy_to_clipboard(copied);
    if (cut) {
        erase_selection();
        changed();
    }
}

void LineEdit::changed() {
    // Calls a copy, so a handler that replaces on_text_changed doesn't destroy the function while
    // it runs.
    const auto handler = on_text_changed;
    if (handler) handler(text_);
}

// Returns true for each key it handles, even when nothing moves, as with Left at the start. Key
// releases and other keys return false.
bool LineEdit::key_input(const KeyEvent& event) {
    if (!event.pressed) return false;
    const auto [first, last] = selection();
    switch (event.key) {
        case Key::left:
            // Without Shift, a selection collapses to its start rather than moving past it.
            if (has_selection() && !event.shift) {
                move_caret(first, false);
            } else {
                // The test for 0 matters because the index is unsigned: 0 - 1 would wrap to a huge
                // value that move_caret() clamps to the end.
                move_caret(caret_ > 0 ? caret_ - 1 : 0, event.shift);
            }
            return true;
        case Key::right:
            if (has_selection() && !event.shift) {
                move_caret(last, false);
            } else {
                // May be one past the end; move_caret() clamps it.
                move_caret(caret_ + 1, event.shift);
            }
            return true;
        case Key::home:
            move_caret(0, event.shift);
            return true;
        case Key::end:
            move_caret(length_, event.shift);
            return true;
        case Key::select_all:
            select_all();
            return true;
        case Key::backspace:
            delete_backward();
            return true;
        case Key::del:
            delete_forward();
            return true;
        case Key::paste:
            insert_text(event.text);
            return true;
        case Key::copy:
        case Key::cut:
            copy_selection(event.key == Key::cut);
            return true;
        case Key::enter: {
            const auto handler = on_submitted;
            if (handler) handler(text_);
            return true;
        }
        default:
            return false;
    }
}

bool LineEdit::text_input(const std::string& typed) {
    insert_text(typed);
    return true;
}

// The table dates from the last layout and can be shorter than the text after an edit, so the
// index is held to its last entry. Before any layout the answer is 0.
float LineEdit::caret_x(std::size_t index) const {
    return caret_x_.empty() ? 0.0f : caret_x_[std::min(index, caret_x_.size() - 1)];
}

Rect LineEdit::content_rect(float scale) const {
    const glm::vec2 margin = content_margin * scale;
    return get_global_rect().inset(margin.x, margin.y, margin.x, margin.y);
}

float LineEdit::placeholder_wrap_width(float scale) const {
    // Before the first placement the width is unknown; measure unwrapped until then.
    return std::max(0.0f, content_rect(scale).size.x);
}

// The width ignores the text, which scrolls instead: with px 16, scale 1 and the default margins
// it is 16 + 4 * 16 = 80. A wrapped placeholder raises the height only while the text is empty.
glm::vec2 LineEdit::content_minimum_size(LayoutContext& ctx) {
    const int px = ctx.font_pixels(font_size);
    const glm::vec2 margins = content_margin * (2.0f * ctx.scale);
    float height = ctx.font.metrics(px).line_height;
    // Kept so layout_children() can tell whether the height was measured for the width finally
    // given.
    placeholder_wrapped_at_ = placeholder_wrap_width(ctx.scale);
    if (text_.empty() && !placeholder.empty()) {
        const TextLayout& wrapped =
            placeholder_layout_.get(ctx.font, placeholder, px, placeholder_wrapped_at_);
        height = std::max(height, wrapped.size.y);
    }
    return {margins.x + kMinimumWidthInEms * static_cast<float>(px), margins.y + height};
}

void LineEdit::layout_children(LayoutContext& ctx) {
    // pointer_pressed() gets no context, so it reads the scale from here.
    laid_out_scale_ = ctx.scale;
    // A placeholder wider than the input wraps, and its height depends on the width given.
    if (text_.empty() && !placeholder.empty() &&
        std::abs(placeholder_wrap_width(ctx.scale) - placeholder_wrapped_at_) > 0.5f) {
        ctx.relayout = true;
    }
    const int px = ctx.font_pixels(font_size);
    const std::string shown = display_text();
    // Builds one x per caret position, so n code points give n + 1 entries, starting with 0.
    // Measuring the shown text puts the positions on the bullets in secret mode.
    caret_x_.assign(1, 0.0f);
    float pen = 0.0f;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < shown.size();) {
        const char32_t cp = utf8_next(shown, pos);
        if (previous) pen += ctx.font.kerning(previous, cp, px);
        pen += ctx.font.glyph(cp, px).advance;
        caret_x_.push_back(pen);
        previous = cp;
    }
    // Scroll just enough to keep the caret inside the content box.
    const float width = content_rect(ctx.scale).size.x;
    const float caret = caret_x(caret_);
    if (pen <= width) scroll_x_ = 0.0f;
    // With width 100, text 250 and caret at 180, a scroll of 0 is raised to 80. The second clamp
    // then limits it to [0, 150], so no gap opens after the text's end; the caret stays in view
    // because it never lies beyond `pen`.
    scroll_x_ = std::clamp(scroll_x_, caret - width, caret);
    scroll_x_ = std::clamp(scroll_x_, 0.0f, std::max(0.0f, pen - width));
    Control::layout_children(ctx);
}

// The output order is the stacking order: box, selection band, text, then caret. The clip pushed
// after the box must be popped at the end, or it would apply to whatever is drawn next.
void LineEdit::draw_self(DrawContext& ctx) {
    const Rect& rect = get_global_rect();
    const bool focused = has_focus();
    draw_style_box(focused ? style_focus : style_normal, rect, ctx.scale, ctx.out);
    const Rect content = content_rect(ctx.scale);
    const int px = ctx.font_pixels(font_size);
    const float line_height = ctx.font.metrics(px).line_height;
    const float top = content.position.y + (content.size.y - line_height) * 0.5f;
    // At least one pixel: at scale 0.5 the caret would otherwise be 0.75 wide.
    const float caret_width = std::max(1.0f, kCaretWidth * ctx.scale);
    // Room for the caret at the far end.
    const Rect clip{content.position, content.size + glm::vec2(caret_width, 0.0f)};
    ctx.out.add(DrawClipPush{clip.position, clip.size});
    // Text, band and caret share this scrolled origin, which keeps them aligned.
    const glm::vec2 start(content.position.x - scroll_x_, top);
    if (focused && has_selection()) {
        const auto [first, last] = selection();
        DrawRect band;
        band.position = {start.x + caret_x(first), top};
        band.size = {caret_x(last) - caret_x(first), line_height};
        band.fill = selection_color;
        ctx.out.add(band);
    }
    if (text_.empty()) {
        if (!placeholder.empty()) {
            const TextLayout& wrapped = placeholder_layout_.get(ctx.font, placeholder, px,
                                                                placeholder_wrap_width(ctx.scale));
            // Laid out in the content box rather than from `start`, since a wrapped placeholder
            // has several lines and doesn't scroll.
            emit_text(ctx.font, wrapped, content, HAlign::left, VAlign::center, placeholder_color,
                      ctx.out);
        }
    } else {
        emit_text_line(ctx.font, display_text(), px, start, font_color, ctx.out);
    }
    if (focused) {
        DrawRect caret;
        // Rounded so that the caret's left edge falls on a whole pixel.
        caret.position = {std::round(start.x + caret_x(caret_)), top};
        caret.size = {caret_width, line_height};
        caret.fill = caret_color;
        ctx.out.add(caret);
    }
    ctx.out.add(DrawClipPop{});
}

void LineEdit::pointer_pressed(glm::vec2 position) {
    // The nearest caret position to the press, from the last layout.
    const float x = position.x - content_rect(laid_out_scale_).position.x + scroll_x_;
    std::size_t best = 0;
    for (std::size_t i = 1; i < caret_x_.size(); ++i) {
        // The strict comparison keeps the earlier position on a tie: with positions 0, 10 and 20,
        // x = 14 gives 1 and x = 15 also gives 1. An empty table leaves index 0.
        if (std::abs(caret_x_[i] - x) < std::abs(caret_x_[best] - x)) best = i;
    }
    set_caret(best);
}

}  // namespace mb
