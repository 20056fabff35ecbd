// The two arrangements of the tray panel's contents.

#include "ui/tray_layout.hpp"

#include <algorithm>
#include <cmath>

namespace marbleton {
namespace {

// Splits the tray's rectangle among three controls it holds only by weak pointer. Measuring and
// layout both go through arrange, so the height asked for and the rectangles handed out come from
// the same sums. Measuring has to use the width from the last layout, so layout compares that with
// the width it really got and asks for another pass when they differ. A part that has expired
// measures as zero and is not placed.
glm::vec2 minimum_of(const std::weak_ptr<mb::Control>& part) {
    const auto control = part.lock();
    return control ? control->get_combined_minimum_size() : glm::vec2(0.0f);
}

}  // namespace

TrayLayout::TrayLayout(std::string control_name) : mb::Control(std::move(control_name)) {
    mouse_filter = mb::MouseFilter::pass;
}

TrayLayout::Parts TrayLayout::arrange(const mb::Rect& rect, float scale) const {
    const float pad = padding * scale;
    // At scale 1 the share overtakes the padding of 8 from about 471 of width: 600 gives 10.2 a
    // side.
    const float side = std::max(pad, rect.size.x * side_share);
    const float gap_px = gap * scale;
    const glm::vec2 title_min = minimum_of(title);
    const glm::vec2 actions_min = minimum_of(actions);
    const glm::vec2 pieces_min = minimum_of(pieces);
    const mb::Rect inner = rect.inset(side, pad, side, pad);
    Parts parts;
    if (rect.size.x >= wide_from * scale) {
        const float column = std::max(actions_min.x, inner.size.x * column_share);
        const float column_height = title_min.y + gap_px + actions_min.y;
        const float height = std::max({column_height, pieces_min.y, inner.size.y});
        // Centres the title and buttons as one block beside the pieces.
        const float column_top = inner.position.y + (height - column_height) * 0.5f;
        parts.title = {{inner.position.x, column_top}, {column, title_min.y}};
        parts.actions = {{inner.position.x, column_top + title_min.y + gap_px},
                         {column, actions_min.y}};
        parts.pieces = {{inner.position.x + column + gap_px, inner.position.y},
                        {std::max(0.0f, inner.size.x - column - gap_px), height}};
        // Built from the minimums, not from the stretched height above; otherwise the tray's
        // present height would feed into its own minimum and it could not shrink again.
        parts.height = 2.0f * pad + std::max(column_height, pieces_min.y);
        return parts;
    }
    const float strip = std::max(title_min.y, actions_min.y);
    // At scale 1 a width of 400 leaves 384 inside: the buttons get at least 153.6 and the title
    // the remaining 224.4 after the gap.
    const float buttons = std::max(actions_min.x, inner.size.x * 0.4f);
    parts.title = {inner.position, {std::max(0.0f, inner.size.x - buttons - gap_px), strip}};
    parts.actions = {{inner.end().x - buttons, inner.position.y}, {buttons, strip}};
    const float row_top = inner.position.y + strip + gap_px;
    // The row fills down to the bottom padding but keeps its minimum height even when the
    // rectangle is still too short.
    parts.pieces = {{inner.position.x, row_top},
                    {inner.size.x, std::max(pieces_min.y, inner.end().y - row_top)}};
    parts.height = 2.0f * pad + strip + gap_px + pieces_min.y;
    return parts;
}

glm::vec2 TrayLayout::content_minimum_size(mb::LayoutContext& ctx) {
    measured_width_ = get_global_rect().size.x;
    const Parts parts = arrange(get_global_rect(), ctx.scale);
    return {minimum_of(actions).x + 2.0f * padding * ctx.scale, parts.height};
}

void TrayLayout::layout_children(mb::LayoutContext& ctx) {
    const mb::Rect& rect = get_global_rect();
    // Which arrangement, and so the height needed, depends on the width just given.
    if (std::abs(rect.size.x - measured_width_) > 0.5f) ctx.relayout = true;
    wide_ = rect.size.x >= wide_from * ctx.scale;
    const Parts parts = arrange(rect, ctx.scale);
    if (const auto part = title.lock()) place(*part, parts.title, ctx);
    if (const auto part = actions.lock()) place(*part, parts.actions, ctx);
    if (const auto part = pieces.lock()) place(*part, parts.pieces, ctx);
}

}  // namespace marbleton
