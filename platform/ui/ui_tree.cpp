// Ownership, layout passes, drawing, hit testing and focus of UiTree. Input routing is in
// ui_tree_input.cpp.

#include "platform/ui/ui_tree.hpp"

#include <algorithm>

#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_area.hpp"

namespace mb {

namespace {

// Wrapped labels learn their width while being placed; a few passes settle every chain
// of width-dependent heights the game builds.
constexpr int kMaxLayoutPasses = 4;

// The short side, in points, that one unit per point is designed for; landscape windows of
// 4:3 and wider use a reference this much longer.
constexpr float kPortraitReference = 540.0f;
constexpr float kLandscapeStretch = 4.0f / 3.0f;

}  // namespace

UiTree::UiTree(FreeQueue* free_queue, std::string font_path)
    : font_(std::move(font_path)), root_(std::make_shared<Control>("UI")), free_queue_(free_queue) {
    // The root fills the viewport, so with stop it would take every press that no other control
    // wants and the game would get none.
    root_->mouse_filter = MouseFilter::pass;
    root_->set_tree(this);
}

UiTree::~UiTree() {
    // Controls the game still holds must not reach a destroyed tree.
    root_->set_tree(nullptr);
}

float UiTree::scale_for_viewport(glm::vec2 pixels, float density) {
    // Written as a negated comparison so that NaN is replaced too, like zero and negative values.
    if (!(density > 0.0f)) density = 1.0f;
    if (!(pixels.x > 0.0f) || !(pixels.y > 0.0f)) return density;
    const glm::vec2 points = pixels / density;
    // A 2880 by 1800 window at density 2 is 1440 by 900 points. Its ratio 1.6 is clamped to 4/3,
    // the reference becomes 720, and the scale is 2 * 900 / 720 = 2.5.
    const float reference =
        kPortraitReference * std::clamp(points.x / points.y, 1.0f, kLandscapeStretch);
    return density * std::max(1.0f, std::min(points.x, points.y) / reference);
}

void UiTree::layout() {
    // Comes first so that an input hidden or removed since the last layout loses its focus and its
    // rect is not reported below.
    drop_stale_focus();
    LayoutContext ctx{font_, scale_};
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        ctx.relayout = false;
        // Minimum sizes must be known before children are placed. Placing may set relayout, which
        // asks for another round with the widths just learned; after the last pass the result
        // stands as it is.
        root_->update_minimum_size(ctx);
        root_->rect_ = Rect{{0.0f, 0.0f}, viewport_};
        root_->layout_children(ctx);
        if (!ctx.relayout) break;
    }
    report_focus_rect();
}

void UiTree::prepare_text(std::string_view text, float font_size) {
    // The pixel size is fixed here from the current scale, so after a scale change the text has to
    // be prepared again.
    warmup_.add(text, LayoutContext{font_, scale_}.font_pixels(font_size));
}

void UiTree::prepare_texts_of(const Control& control) {
    if (const auto* label = dynamic_cast<const Label*>(&control)) {
        prepare_text(label->text, label->font_size);
    } else if (const auto* button = dynamic_cast<const Button*>(&control)) {
        prepare_text(button->text, button->font_size);
    }
    for (const auto& child : control.children()) prepare_texts_of(*child);
}

void UiTree::report_focus_rect() {
    const std::shared_ptr<Control> current = focus_.lock();
    if (!current) return;
    const Rect& now = current->rect_;
    if (focus_rect_reported_ && focus_rect_reported_->position == now.position &&
        focus_rect_reported_->size == now.size) {
        return;
    }
    // Stored before the hook runs, so a hook that calls layout() finds the rect already reported
    // and does not call itself again.
    focus_rect_reported_ = now;
    if (on_text_focus_moved) on_text_focus_moved(now);
}

void UiTree::copy_to_clipboard(const std::string& text) {
    // Calls a copy, so the handler may replace on_copy while it is running.
    const auto handler = on_copy;
    if (handler) handler(text);
}

void UiTree::draw(DrawList& out) {
    layout();
    // Commands already in the list belong to the caller; a repeated pass removes only those from
    // here on.
    const std::size_t start = out.commands.size();
    // Rasterising a new glyph may grow the atlas and change the UVs of text drawn earlier
    // in the pass; the second pass finds every glyph in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const glm::ivec2 atlas_size(font_.atlas_texture()->width(),
                                    font_.atlas_texture()->height());
        DrawContext ctx{font_, scale_, out, Rect{{0.0f, 0.0f}, viewport_}};
        root_->draw_tree(ctx);
        if (atlas_size ==
            glm::ivec2(font_.atlas_texture()->width(), font_.atlas_texture()->height())) {
            break;
        }
        out.commands.erase(out.commands.begin() + static_cast<std::ptrdiff_t>(start),
                           out.commands.end());
    }
}

Control* UiTree::topmost(Control& control, glm::vec2 point, bool scroll_areas_too) {
    if (!control.visible || control.queued_for_deletion_) return nullptr;
    const bool inside = control.rect_.contains(point);
    // Clipped children cannot be hit outside the control. Without clipping, a child that sticks
    // out of its parent is still found.
    if (control.clip_contents && !inside) return nullptr;
    // Later siblings lie on top, so they are asked first. Children also come before the control's
    // own filter, so an ignored container can still hold buttons that take presses.
    for (auto it = control.children_.rbegin(); it != control.children_.rend(); ++it) {
        if (Control* hit = topmost(**it, point, scroll_areas_too)) return hit;
    }
    if (!inside || control.mouse_filter == MouseFilter::ignore) return nullptr;
    if (control.mouse_filter == MouseFilter::stop) return &control;
    // Lets the wheel and pinches find a scroll area whose filter is pass, while presses still go
    // through it.
    if (scroll_areas_too && dynamic_cast<ScrollArea*>(&control)) return &control;
    return nullptr;
}

Control* UiTree::control_at(glm::vec2 point) {
    return topmost(*root_, point, false);
}

ScrollArea* UiTree::wheel_target(glm::vec2 point) {
    // The hit may be a button inside the area, so the search climbs the parents. Areas set to
    // ignore are skipped in favour of one further out.
    for (Control* c = topmost(*root_, point, true); c; c = c->parent_) {
        auto* area = dynamic_cast<ScrollArea*>(c);
        if (area && area->mouse_filter != MouseFilter::ignore) return area;
    }
    return nullptr;
}

void UiTree::set_focus(Control* control) {
    if (!control || !control->accepts_focus() || control->tree_ != this) return;
    const std::shared_ptr<Control> old = focus_.lock();
    if (old.get() == control) return;
    // Changed before the hooks run, so focused() already names the new control inside them.
    focus_ = control->shared_from_this();
    if (old) old->focus_changed(false);
    control->focus_changed(true);
    // The app hears only of the step from no focus to some. Moving between two inputs sends
    // neither false nor true, so text input is not stopped and restarted.
    if (!focus_reported_) {
        focus_reported_ = true;
        if (on_text_focus_changed) on_text_focus_changed(true);
    }
    // Forgetting the last rect makes the new input's place reported even when it equals the old
    // one.
    focus_rect_reported_.reset();
    report_focus_rect();
}

void UiTree::release_focus() {
    const std::shared_ptr<Control> old = focus_.lock();
    // Cleared before the hooks, so they see no focus. If the control is already destroyed, old is
    // null but the app is still told.
    focus_.reset();
    if (old) old->focus_changed(false);
    if (focus_reported_) {
        focus_reported_ = false;
        if (on_text_focus_changed) on_text_focus_changed(false);
    }
}

void UiTree::collect_focusable(Control& control, std::vector<Control*>& out) {
    // A control outside the layout takes its whole subtree out of the order; otherwise parents
    // come before their children.
    if (!control.takes_part_in_layout()) return;
    if (control.accepts_focus()) out.push_back(&control);
    for (const ControlPtr& child : control.children_) collect_focusable(*child, out);
}

void UiTree::focus_next(bool backward) {
    layout();
    std::vector<Control*> order;
    collect_focusable(*root_, order);
    if (order.empty()) return;
    const auto current = std::find(order.begin(), order.end(), focused());
    std::size_t next = backward ? order.size() - 1 : 0;
    // A focused control missing from the order leaves the first or last entry chosen. Adding the
    // size before subtracting keeps the unsigned index from wrapping: with three entries, backward
    // from 0 gives (0 + 3 - 1) % 3 = 2.
    if (current != order.end()) {
        const auto at = static_cast<std::size_t>(current - order.begin());
        next = backward ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    }
    // Held: the focus hooks run app code.
    const ControlPtr target = order[next]->shared_from_this();
    set_focus(target.get());
    scroll_into_view(*target);
}

void UiTree::scroll_into_view(Control& control) {
    const Rect target = control.rect_;
    for (Control* c = control.parent_; c; c = c->parent_) {
        auto* area = dynamic_cast<ScrollArea*>(c);
        if (!area) continue;
        // Positions are relative to the area's visible start. With room 100, a control from 130 to
        // 170 scrolls by min(130, 70) = 70 and ends at the edge; one from 30 to 180 scrolls by
        // min(30, 80) = 30.
        const float start = area->along(target.position - area->rect_.position);
        const float end = start + area->along(target.size);
        const float room = area->along(area->rect_.size);
        if (start < 0.0f) {
            area->set_scroll(area->scroll() + start);
        } else if (end > room) {
            // A control longer than the area shows its start.
            area->set_scroll(area->scroll() + std::min(start, end - room));
        }
    }
}

void UiTree::drop_stale_focus() {
    // Asks what the app was told, not focus_, because the weak pointer of a destroyed input is
    // empty while the app still believes in a focus.
    if (!focus_reported_) return;
    const std::shared_ptr<Control> current = focus_.lock();
    if (!current || current->tree_ != this || !current->is_visible_in_tree()) release_focus();
}

}  // namespace mb
