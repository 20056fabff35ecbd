// Content placement, clamping and wheel scrolling of ScrollArea.

#include "platform/ui/scroll_area.hpp"

#include <algorithm>

namespace mb {

ScrollArea::ScrollArea(ScrollAxis scroll_axis, std::string control_name)
    : Control(std::move(control_name)), axis(scroll_axis) {
    clip_contents = true;
}

void ScrollArea::set_scroll(float pixels) {
    // The limit comes from the last layout and is 0 before the first.
    wanted_ = std::clamp(pixels, 0.0f, max_scroll_);
    scroll_ = wanted_;
}

void ScrollArea::scroll_by_wheel(glm::vec2 delta, float scale) {
    // Turning the wheel towards the user gives a negative y and scrolls forward: y = -1 at the
    // default step and scale 2 adds 96 pixels.
    const float notches = axis == ScrollAxis::horizontal ? delta.x - delta.y : -delta.y;
    set_scroll(scroll_ + notches * wheel_step * scale);
}

glm::vec2 ScrollArea::content_minimum_size(LayoutContext& /*ctx*/) {
    // Along the axis the content may be longer than the area; across it, it must fit.
    const int cross = axis == ScrollAxis::horizontal ? 1 : 0;
    glm::vec2 size(0.0f);
    for (const auto& child : children()) {
        if (!child->visible || child->is_queued_for_deletion()) continue;
        // Only the cross size is reported; the main one stays 0, so long content doesn't force the
        // area to grow.
        size[cross] = std::max(size[cross], child->get_combined_minimum_size()[cross]);
    }
    return size;
}

void ScrollArea::layout_children(LayoutContext& ctx) {
    const int main = axis == ScrollAxis::horizontal ? 0 : 1;
    const Rect& rect = get_global_rect();
    float length = rect.size[main];
    for (const auto& child : children()) {
        if (!child->visible || child->is_queued_for_deletion()) continue;
        length = std::max(length, child->get_combined_minimum_size()[main]);
    }
    max_scroll_ = std::max(0.0f, length - rect.size[main]);
    // Clamps wanted_ without changing it. With wanted_ 250, a pass that allows 100 shows 100, and
    // a later one that allows 300 shows 250 again.
    scroll_ = std::clamp(wanted_, 0.0f, max_scroll_);
    Rect content = rect;
    content.size[main] = length;
    // Scrolling forward moves the content back, past the area's start.
    content.position[main] -= scroll_;
    for (const auto& child : children()) {
        if (child->visible && !child->is_queued_for_deletion()) place(*child, content, ctx);
    }
}

}  // namespace mb
