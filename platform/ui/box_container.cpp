// Minimum size and placement of HBox and VBox children.

#include "platform/ui/box_container.hpp"

#include <algorithm>
#include <vector>

namespace mb {

namespace {

// Working record of one layout pass. size starts as the child's minimum; expanding is cleared once
// the child is held at that minimum.
struct Slot {
    Control* child;
    float size;  // along the box
    bool expanding;
};

}  // namespace

BoxContainer::BoxContainer(bool vertical_box, std::string control_name)
    : Control(std::move(control_name)), vertical_(vertical_box) {
    mouse_filter = MouseFilter::pass;
}

// Adds up the minimums along the box and takes the largest across it. An HBox with children of
// 30x10 and 50x20, gap 4 and scale 2 needs 30 + 50 + 8 = 88 by 20. The children skipped here must
// be the same ones layout_children skips, or the room asked for would not match the room used.
glm::vec2 BoxContainer::content_minimum_size(LayoutContext& ctx) {
    const int main = vertical_ ? 1 : 0;
    const int cross = 1 - main;
    glm::vec2 size(0.0f);
    int count = 0;
    for (const auto& child : children()) {
        if (!child->visible || child->is_queued_for_deletion()) continue;
        const glm::vec2 min = child->get_combined_minimum_size();
        size[main] += min[main];
        size[cross] = std::max(size[cross], min[cross]);
        ++count;
    }
    if (count > 1) size[main] += gap * ctx.scale * static_cast<float>(count - 1);
    return size;
}

void BoxContainer::layout_children(LayoutContext& ctx) {
    const int main = vertical_ ? 1 : 0;
    const int cross = 1 - main;
    const Rect& rect = get_global_rect();
    const float gap_px = gap * ctx.scale;

    std::vector<Slot> slots;
    float ratio_sum = 0.0f;
    float fixed = 0.0f;  // minimum sizes of the children that do not expand
    for (const auto& child : children()) {
        if (!child->visible || child->is_queued_for_deletion()) continue;
        const unsigned flags =
            vertical_ ? child->size_flags_vertical : child->size_flags_horizontal;
        const bool expanding = (flags & SizeFlags::expand) != 0;
        const float min = child->get_combined_minimum_size()[main];
        slots.push_back({child.get(), min, expanding});
        if (expanding) {
            // Negative ratios count as 0, here and in the sharing below alike, so that the shares
            // add up to the space being shared.
            ratio_sum += std::max(0.0f, child->stretch_ratio);
        } else {
            fixed += min;
        }
    }
    if (slots.empty()) return;
    // The empty case has returned above; size() - 1 is unsigned and would wrap around for no
    // slots.
    const float gaps = gap_px * static_cast<float>(slots.size() - 1);

    // Share the space among the expanding children; one whose minimum exceeds its share is
    // held at its minimum and the others share again without it.
    float shared = rect.size[main] - gaps - fixed;
    bool settled = false;
    while (!settled && ratio_sum > 0.0f) {
        settled = true;
        for (Slot& slot : slots) {
            if (!slot.expanding) continue;
            const float ratio = std::max(0.0f, slot.child->stretch_ratio);
            const float share = shared * ratio / ratio_sum;
            const float min = slot.child->get_combined_minimum_size()[main];
            if (min > share) {
                slot.expanding = false;
                slot.size = min;
                shared -= min;
                ratio_sum -= ratio;
                settled = false;
                // Holding one child changes both shared and ratio_sum, so the shares already
                // compared are stale and the scan starts over. With 300 to share, equal ratios and
                // minimums 150, 40 and 40, the first share is 100; the first child is held at 150
                // and the others get 75 each. Each restart takes one child out, so the loop ends.
                break;
            }
        }
    }
    float used = gaps;
    for (Slot& slot : slots) {
        if (slot.expanding) {
            slot.size = shared * std::max(0.0f, slot.child->stretch_ratio) / ratio_sum;
        }
        used += slot.size;
    }

    float cursor = rect.position[main];
    // Clamped so that children too large for the box run past its end instead of moving its start
    // backwards.
    const float leftover = std::max(0.0f, rect.size[main] - used);
    if (alignment == BoxAlign::center) cursor += leftover * 0.5f;
    if (alignment == BoxAlign::end) cursor += leftover;
    for (const Slot& slot : slots) {
        const glm::vec2 min = slot.child->get_combined_minimum_size();
        const unsigned main_flags =
            vertical_ ? slot.child->size_flags_vertical : slot.child->size_flags_horizontal;
        const unsigned cross_flags =
            vertical_ ? slot.child->size_flags_horizontal : slot.child->size_flags_vertical;
        Rect placed;
        fit_in_slot(main_flags, cursor, slot.size, min[main], placed.position[main],
                    placed.size[main]);
        // Across the box the slot is the full extent of the rect, so children of different
        // minimums can fill or align to the same edges.
        fit_in_slot(cross_flags, rect.position[cross], rect.size[cross], min[cross],
                    placed.position[cross], placed.size[cross]);
        place(*slot.child, placed, ctx);
        // Advances by the slot, not by the placed size: a child smaller than its slot does not
        // pull the next ones closer.
        cursor += slot.size + gap_px;
    }
}

}  // namespace mb
