// Tree structure, removal, anchor placement and the recursive layout and draw walks of
// Control.

#include "platform/ui/control.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "platform/base/deferred_queue.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/ui_tree.hpp"

namespace mb {

// Runs the control tree in three walks that depend on each other in order. Minimum sizes are
// gathered from the leaves up, rects are then handed down from parent to child, and drawing reads
// those rects. Each walk skips a control that is hidden or queued for deletion, together with its
// subtree. The structural calls keep the child lists and the raw parent and tree pointers in step,
// so removal can happen at once or be deferred through the tree's free queue. Rounding to font
// pixels never goes below 1, so tiny scales still give a usable size.
int LayoutContext::font_pixels(float units) const {
    return std::max(1, static_cast<int>(std::lround(units * scale)));
}

// Same rounding as in LayoutContext, so at an equal scale text is drawn at the size it was
// measured: 16 units at scale 1.5 give 24 pixels.
int DrawContext::font_pixels(float units) const {
    return std::max(1, static_cast<int>(std::lround(units * scale)));
}

// Fill wins over the shrink flags and may overflow the slot when the minimum is larger. Without it
// the leftover space shifts the start: a slot of 100 and a minimum of 40 move a centred child by
// 30 and an end-aligned one by 60. If the minimum exceeds the slot the shift is negative, so a
// centred child overhangs both ends equally.
void fit_in_slot(unsigned flags, float slot_start, float slot_size, float min_size, float& start,
                 float& size) {
    if (flags & SizeFlags::fill) {
        start = slot_start;
        size = std::max(slot_size, min_size);
        return;
    }
    size = min_size;
    start = slot_start;
    if (flags & SizeFlags::shrink_center) start += (slot_size - min_size) * 0.5f;
    if (flags & SizeFlags::shrink_end) start += slot_size - min_size;
}

Control::Control(std::string control_name) : name(std::move(control_name)) {}

// A use count above one means someone else also holds the child, so it outlives this control and
// its raw pointers have to be cleared. The other children die with the list.
Control::~Control() {
    for (const auto& child : children_) {
        if (child.use_count() > 1) {
            child->parent_ = nullptr;
            child->set_tree(nullptr);
        }
    }
}

void Control::set_anchors(float left, float top, float right, float bottom) {
    anchors = {left, top, right, bottom};
}

void Control::set_offsets(float left, float top, float right, float bottom) {
    offsets = {left, top, right, bottom};
}

void Control::set_full_rect() {
    set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
    set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
}

void Control::add_child(const std::shared_ptr<Control>& child) {
    if (!child) return;
    // The walk starts at this control itself, so adding a control to itself is refused as well as
    // adding one of its ancestors.
    for (const Control* c = this; c; c = c->parent_) {
        if (c == child.get()) return;  // no cycles
    }
    // The argument may be a reference into the old parent's list; keep our own copy.
    const std::shared_ptr<Control> keep = child;
    // Must come before the new parent is set, because remove_child resets the parent and tree
    // pointers. Adding a child again to the same parent therefore moves it to the end, on top of
    // its siblings.
    if (keep->parent_) keep->parent_->remove_child(keep.get());
    keep->parent_ = this;
    children_.push_back(keep);
    keep->set_tree(tree_);
}

void Control::remove_child(Control* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Keep it alive until the list is consistent again; it may be the last reference.
    const std::shared_ptr<Control> keep = std::move(*it);
    children_.erase(it);
    keep->parent_ = nullptr;
    keep->set_tree(nullptr);
}

// Recurses so that a whole subtree refers to the same tree as its root, or to none once detached.
void Control::set_tree(UiTree* tree) {
    tree_ = tree;
    for (const auto& child : children_) child->set_tree(tree);
}

// Direct children are checked before any deeper level, so a match here beats one nested inside an
// earlier sibling. Below that, the subtrees are searched in child order.
Control* Control::find_child(std::string_view child_name, bool recursive) const {
    for (const auto& child : children_) {
        if (child->name == child_name) return child.get();
    }
    if (!recursive) return nullptr;
    for (const auto& child : children_) {
        if (Control* found = child->find_child(child_name, true)) return found;
    }
    return nullptr;
}

void Control::queue_free() {
    if (queued_for_deletion_) return;
    // Set before anything else so that repeated calls do nothing and the control drops out of
    // layout and drawing at once.
    queued_for_deletion_ = true;
    FreeQueue* queue = tree_ ? tree_->free_queue() : nullptr;
    if (!queue) {
        if (parent_) parent_->remove_child(this);  // may destroy this
        return;
    }
    // The weak pointer lets the control be destroyed before the queue runs. The parent is looked
    // up only then, so a control moved in the meantime leaves its current parent.
    queue->call([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->parent_) self->parent_->remove_child(self.get());
    });
}

void Control::queue_free_children() {
    // Copy: without a free queue each call detaches at once.
    const auto children = children_;
    for (const auto& child : children) child->queue_free();
}

bool Control::is_visible_in_tree() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (!c->visible || c->queued_for_deletion_) return false;
    }
    return true;
}

glm::vec2 Control::content_minimum_size(LayoutContext& ctx) {
    return anchored_children_minimum(ctx.scale);
}

// Each child turns into lower bounds on this control's size, and the largest bound per axis wins.
// Index axis is the left or top edge, axis + 2 the right or bottom. It reads the children's stored
// minimum sizes, so those must be up to date first.
glm::vec2 Control::anchored_children_minimum(float scale) const {
    glm::vec2 need(0.0f);
    for (const auto& child : children_) {
        if (!child->takes_part_in_layout()) continue;
        for (int axis = 0; axis < 2; ++axis) {
            const float a0 = child->anchors[axis];
            const float a1 = child->anchors[axis + 2];
            const float o0 = child->offsets[axis] * scale;
            const float o1 = child->offsets[axis + 2] * scale;
            const float min = child->minimum_size_[axis];
            float& size = need[axis];
            // Room between the anchors for the child's minimum.
            if (a1 > a0) size = std::max(size, (min + o0 - o1) / (a1 - a0));
            // Its start not before ours, its end not after ours.
            if (a0 > 0.0f && o0 < 0.0f) size = std::max(size, -o0 / a0);
            // The child's minimum must fit between its start and our end: anchor 0.25, offset 10
            // and minimum 50 need 60 / 0.75 = 80, where it spans 30 to 80. An anchor of 1 is
            // skipped, as the divisor would be zero.
            if (a0 < 1.0f) size = std::max(size, (o0 + min) / (1.0f - a0));
            if (a1 < 1.0f) size = std::max(size, o1 / (1.0f - a1));
        }
    }
    return need;
}

void Control::layout_children(LayoutContext& ctx) {
    for (const auto& child : children_) {
        if (child->takes_part_in_layout()) place(*child, anchored_rect(*child, ctx.scale), ctx);
    }
}

void Control::draw_self(DrawContext& /*ctx*/) {}
void Control::pointer_pressed(glm::vec2 /*position*/) {}
void Control::pointer_moved(glm::vec2 /*position*/) {}
void Control::pointer_released(glm::vec2 /*position*/, bool /*inside*/) {}
void Control::pointer_cancelled() {}
void Control::touch_held(bool /*held*/) {}
void Control::hover_changed(bool /*hovered*/) {}
bool Control::accepts_focus() const {
    return false;
}
void Control::focus_changed(bool /*focused*/) {}
bool Control::key_input(const KeyEvent& /*event*/) {
    return false;
}
bool Control::text_input(const std::string& /*text*/) {
    return false;
}

// The rect is stored before descending because the child places its own children relative to it.
void Control::place(Control& child, const Rect& rect, LayoutContext& ctx) {
    child.rect_ = rect;
    child.layout_children(ctx);
}

// With origin 100, width 400, anchor 0.5, offset -20 and scale 2, an edge lands at 100 + 200 - 40
// = 260. Crossed edges give a negative extent, which the child's minimum size replaces.
Rect Control::anchored_rect(const Control& child, float scale) const {
    const glm::vec2 origin = rect_.position;
    const glm::vec2 size = rect_.size;
    const float left = origin.x + child.anchors.x * size.x + child.offsets.x * scale;
    const float top = origin.y + child.anchors.y * size.y + child.offsets.y * scale;
    const float right = origin.x + child.anchors.z * size.x + child.offsets.z * scale;
    const float bottom = origin.y + child.anchors.w * size.y + child.offsets.w * scale;
    return {{left, top},
            {std::max(right - left, child.minimum_size_.x),
             std::max(bottom - top, child.minimum_size_.y)}};
}

// Children come first, since the content size of a parent is computed from their results. The
// custom minimum is in units and needs scaling, while the content size is already in pixels.
void Control::update_minimum_size(LayoutContext& ctx) {
    for (const auto& child : children_) {
        if (child->takes_part_in_layout()) child->update_minimum_size(ctx);
    }
    minimum_size_ = glm::max(custom_minimum_size * ctx.scale, content_minimum_size(ctx));
}

void Control::draw_tree(DrawContext& ctx) {
    if (!takes_part_in_layout()) return;
    // Being outside the clip only skips this control's own drawing. Children may reach beyond the
    // rect, so without clip_contents they are still walked.
    const bool shown = rect_.intersects(ctx.clip);
    if (shown) draw_self(ctx);
    if (children_.empty()) return;
    if (!clip_contents) {
        for (const auto& child : children_) child->draw_tree(ctx);
        return;
    }
    if (!shown) return;
    const Rect saved = ctx.clip;
    // The narrowed clip is for skipping controls during the walk; the pushed command carries the
    // plain rect because clips are intersected with the enclosing one when drawn.
    ctx.clip = saved.intersection(rect_);
    ctx.out.add(DrawClipPush{rect_.position, rect_.size});
    for (const auto& child : children_) child->draw_tree(ctx);
    // Balances the push above; without it, later siblings would stay cut to this rect.
    ctx.out.add(DrawClipPop{});
    ctx.clip = saved;
}

}  // namespace mb
