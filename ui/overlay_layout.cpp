// Band placement of the overlay's panels.

#include "ui/overlay_layout.hpp"

#include <algorithm>

namespace marbleton {
namespace {

// Only the control's own flag is read, not its parents'. An expired binding locks to null and
// counts as not shown, so a panel that is hidden, gone or queued for deletion pushes nobody.
bool shown(const std::shared_ptr<mb::Control>& control) {
    return control && control->visible && !control->is_queued_for_deletion();
}

}  // namespace

OverlayRoot::OverlayRoot(std::string control_name) : mb::Control(std::move(control_name)) {
    mouse_filter = mb::MouseFilter::pass;
}

glm::vec2 OverlayRoot::content_minimum_size(mb::LayoutContext& /*ctx*/) {
    return glm::vec2(0.0f);
}

// Matched by address: a rule whose panel has expired yields null, which equals no child.
bool OverlayRoot::banded(const mb::Control& child) const {
    return std::any_of(rules.begin(), rules.end(),
                       [&](const BandRule& rule) { return rule.panel.lock().get() == &child; });
}

void OverlayRoot::layout_children(mb::LayoutContext& ctx) {
    // A banded panel is placed once, by its rule: placed by its anchors first, its content
    // would be laid out for a size it does not get.
    for (const auto& child : children()) {
        if (shown(child) && !banded(*child)) place(*child, anchored_rect(*child, ctx.scale), ctx);
    }
    for (const BandRule& rule : rules) apply(rule, ctx);
}

// Places one banded panel. The bounds it reads from the bound panels are their current rectangles,
// so those panels must have been placed earlier in the same pass.
void OverlayRoot::apply(const BandRule& rule, mb::LayoutContext& ctx) {
    const std::shared_ptr<mb::Control> panel = rule.panel.lock();
    if (!panel || !panel->visible || panel->is_queued_for_deletion()) return;
    mb::Rect rect = anchored_rect(*panel, ctx.scale);
    const mb::Rect& window = get_global_rect();
    float top = rect.position.y;
    // The lower edge comes straight from the bottom anchor and offset. A binding can then only
    // narrow the band: below moves top down, above moves bottom up.
    float bottom =
        window.position.y + panel->anchors.w * window.size.y + panel->offsets.w * ctx.scale;
    const float gap_px = gap * ctx.scale;
    if (const auto below = rule.below.lock(); shown(below))
        top = std::max(top, below->get_global_rect().end().y + gap_px);
    if (const auto above = rule.above.lock(); shown(above))
        bottom = std::min(bottom, above->get_global_rect().position.y - gap_px);
    // The content's minimum wins over the band, even when the bindings leave bottom above top.
    // With top 100, bottom 160 and a minimum of 100, the panel spans 100 to 200 growing down, 60
    // to 160 growing up and 80 to 180 growing both ways.
    const float height = std::max(bottom - top, panel->get_combined_minimum_size().y);
    switch (rule.growth) {
        case BandGrowth::down:
            rect.position.y = top;
            break;
        case BandGrowth::up:
            rect.position.y = bottom - height;
            break;
        case BandGrowth::both:
            rect.position.y = (top + bottom - height) * 0.5f;
            break;
    }
    rect.size.y = height;
    place(*panel, rect, ctx);
}

}  // namespace marbleton
