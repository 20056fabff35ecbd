// Input routing of UiTree: presses, drags and releases per pointer, the scroll-area
// takeover of drags, emulated mouse events, the wheel, hover, keys and text.

#include <cmath>
#include <type_traits>

#include "platform/ui/scroll_area.hpp"
#include "platform/ui/ui_tree.hpp"

namespace mb {

namespace {

// Lays the tree out, then routes each event by its type and returns whether the overlay took it. A
// press stores a capture under its pointer id, which leads later moves and the release to the same
// control wherever the pointer goes, until a drag passes the moves to a scroll area. Captures,
// holds, focus and hover are kept as weak pointers and locked before use, because handlers run app
// code that may drop controls. Keys and text skip the pointer state and follow the focus alone.
constexpr std::int64_t kMouseFinger = 0;

}  // namespace

bool UiTree::dispatch(const InputEvent& event) {
    // Hit tests below need current rects, and this also drops the focus of a hidden input before a
    // key could reach it.
    layout();
    return std::visit(
        [this](const auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, TouchEvent>) {
                // The false half of the id marks a finger, so finger 0 and the mouse, {true, 0},
                // keep separate captures.
                const PointerId id{false, e.finger};
                // Checked before pressed, so a cancelled release cannot count as an ordinary one
                // and fire the control.
                if (e.cancelled) return pointer_cancel(id);
                return e.pressed ? pointer_down(id, e.position) : pointer_up(id, e.position);
            } else if constexpr (std::is_same_v<E, TouchHoldEvent>) {
                return touch_hold(e);
            } else if constexpr (std::is_same_v<E, TouchDragEvent>) {
                return pointer_move({false, e.finger}, e.position);
            } else if constexpr (std::is_same_v<E, MouseButtonEvent>) {
                if (e.emulated_from_touch) return emulated(e.position);
                update_hover(e.position);
                // Other buttons are kept from the game over a stopping control but start no
                // capture and leave the focus alone.
                if (e.button != MouseButton::left) return control_at(e.position) != nullptr;
                const PointerId id{true, kMouseFinger};
                return e.pressed ? pointer_down(id, e.position) : pointer_up(id, e.position);
            } else if constexpr (std::is_same_v<E, MouseMotionEvent>) {
                if (e.emulated_from_touch) return emulated(e.position);
                update_hover(e.position);
                return pointer_move({true, kMouseFinger}, e.position);
            } else if constexpr (std::is_same_v<E, MouseWheelEvent>) {
                Control* hit = topmost(*root_, e.position, true);
                if (!hit) return false;
                // A panel without a scroll area around it scrolls nothing, yet the event is still
                // consumed.
                if (ScrollArea* area = wheel_target(e.position))
                    area->scroll_by_wheel(e.delta, scale_);
                return true;
            } else if constexpr (std::is_same_v<E, PinchEvent>) {
                // Like the wheel: a pinch over a panel stays with the panel.
                return topmost(*root_, e.position, true) != nullptr;
            } else if constexpr (std::is_same_v<E, KeyEvent>) {
                return key(e);
            } else {
                static_assert(std::is_same_v<E, TextInputEvent>);
                return text(e);
            }
        },
        event);
}

bool UiTree::pointer_down(PointerId id, glm::vec2 position) {
    // The press replaces the held look, so that look is taken back before the control hears of the
    // press.
    if (!id.first) end_touch_hold(id.second);
    if (auto old = captures_.find(id); old != captures_.end()) {
        // A release we never saw; end that press without firing.
        if (auto target = old->second.target.lock()) target->pointer_cancelled();
        captures_.erase(old);
    }
    Control* hit = control_at(position);
    // Held from here on: the focus hook and the control's own handlers run app code.
    const std::shared_ptr<Control> target = hit ? hit->shared_from_this() : nullptr;
    if (target && target->accepts_focus()) {
        set_focus(target.get());
    } else {
        // Reached for empty space as well as for controls that take no focus, so a press on a
        // button also ends typing.
        release_focus();
    }
    if (!target) return false;
    Capture capture;
    capture.target = target;
    capture.start = position;
    // In place before pointer_pressed, so the press is already on record while the control's
    // handler runs.
    captures_[id] = std::move(capture);
    target->pointer_pressed(position);
    return true;
}

bool UiTree::pointer_move(PointerId id, glm::vec2 position) {
    auto it = captures_.find(id);
    // Without a press that began on a control, the move belongs to the game; plain mouse motion
    // ends here too.
    if (it == captures_.end()) return false;
    Capture& capture = it->second;
    const std::shared_ptr<Control> target = capture.target.lock();
    if (!capture.dragging && target) {
        // The innermost scroll area along whose axis the press has moved far enough.
        for (Control* c = target.get(); c; c = c->parent_) {
            auto* area = dynamic_cast<ScrollArea*>(c);
            if (!area || area->mouse_filter == MouseFilter::ignore) continue;
            // An area that the press has not moved along is passed over for one further out. With
            // the threshold 10 and a move of (2, 14), a horizontal list sees 2 and is skipped, and
            // a vertical one around it sees 14 and takes the drag.
            if (std::abs(area->along(position - capture.start)) <= drag_threshold) continue;
            capture.dragging = true;
            capture.scroller = area->shared_from_this();
            capture.scroll_start = area->scroll();
            // The pressed control must drop its press, or it would wait for a release that
            // pointer_up no longer passes on. An area that was pressed itself keeps the pointer
            // and needs no cancel.
            if (c != target.get()) target->pointer_cancelled();
            break;
        }
    }
    if (capture.dragging) {
        if (auto scroller = capture.scroller.lock()) {
            auto& area = static_cast<ScrollArea&>(*scroller);
            // Worked out from the values saved at the takeover and the press, not added up per
            // move, so no error builds up. From scroll 100, a move of -30 along the axis gives
            // 130, and the content follows the finger.
            area.set_scroll(capture.scroll_start - area.along(position - capture.start));
        }
        // Still consumed when the scroll area is gone, so the rest of the drag does not reach the
        // game.
        return true;
    }
    if (target) target->pointer_moved(position);
    return true;
}

bool UiTree::pointer_up(PointerId id, glm::vec2 position) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return false;
    // Taken out of the map before any handler runs, so the handler meets no capture left from this
    // press.
    const Capture capture = std::move(it->second);
    captures_.erase(it);
    // The pressed control gave up its press when the drag began, so the release fires nothing.
    if (capture.dragging) return true;
    if (const std::shared_ptr<Control> target = capture.target.lock()) {
        // A control hidden or removed during the press still hears of the release, but as one
        // outside, just as when the pointer has left it.
        const bool inside =
            target->tree_ == this && target->is_visible_in_tree() && target->contains(position);
        target->pointer_released(position, inside);
    }
    return true;
}

// The press ends without firing: its finger became part of a pinch.
bool UiTree::pointer_cancel(PointerId id) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return false;
    const Capture capture = std::move(it->second);
    captures_.erase(it);
    if (const std::shared_ptr<Control> target = capture.target.lock()) target->pointer_cancelled();
    return true;
}

bool UiTree::touch_hold(const TouchHoldEvent& event) {
    // Each event first clears the finger's earlier hold, so a hold that moves to another control
    // leaves no pressed look behind and an event with held false needs nothing more.
    end_touch_hold(event.finger);
    if (event.held) {
        if (Control* hit = control_at(event.position)) {
            touch_holds_[event.finger] = hit->shared_from_this();
            hit->touch_held(true);
        }
    }
    return true;  // only a look: the game acts on the press that may follow
}

void UiTree::end_touch_hold(std::int64_t finger) {
    const auto it = touch_holds_.find(finger);
    if (it == touch_holds_.end()) return;
    // Locked before the entry is erased, since the entry holds the only pointer to the control
    // here.
    const std::shared_ptr<Control> target = it->second.lock();
    touch_holds_.erase(it);
    if (target) target->touch_held(false);
}

bool UiTree::emulated(glm::vec2 position) {
    for (const auto& [id, capture] : captures_) {
        // Counts even when the position is now off the control, because the touch itself is still
        // captured.
        if (!id.first) return true;  // a finger is held on a control
    }
    return control_at(position) != nullptr;
}

void UiTree::update_hover(glm::vec2 position) {
    Control* now = control_at(position);
    const std::shared_ptr<Control> before = hover_.lock();
    // Nothing is told while the pointer stays on one control. A destroyed control locks to null,
    // so moving from it to empty space counts as no change.
    if (before.get() == now) return;
    if (before) before->hover_changed(false);
    if (now) {
        hover_ = now->shared_from_this();
        now->hover_changed(true);
    } else {
        hover_.reset();
    }
}

bool UiTree::key(const KeyEvent& event) {
    // The window's own shortcuts belong to the app even while typing.
    if (event.key == Key::f11 || (event.key == Key::enter && event.alt)) return false;
    const std::shared_ptr<Control> target = focus_.lock();
    if (!target) return false;
    // Only the press is caught. Its release then finds no focus and goes to the game.
    if (event.pressed && event.key == Key::escape) {
        release_focus();
        return true;
    }
    if (event.pressed && event.key == Key::tab) {
        // Shift turns the direction round. The release of Tab goes to key_input of whichever
        // control is focused by then.
        focus_next(event.shift);
        return true;
    }
    target->key_input(event);
    return true;  // typing into a field never reaches the game
}

bool UiTree::text(const TextInputEvent& event) {
    const std::shared_ptr<Control> target = focus_.lock();
    // Without a focused input the text is left to the game.
    if (!target) return false;
    target->text_input(event.text);
    return true;
}

}  // namespace mb
