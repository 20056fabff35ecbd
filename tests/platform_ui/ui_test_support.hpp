#pragma once
// Small helpers for the control toolkit tests: a tree on the real system font and the
// input events a finger or a mouse makes.

#include <memory>

#include "platform/ui/ui_tree.hpp"

namespace mb::test {

inline std::unique_ptr<UiTree> make_tree(glm::vec2 viewport, float scale = 1.0f,
                                         FreeQueue* free_queue = nullptr) {
    auto tree = std::make_unique<UiTree>(free_queue, kSystemFontPath);
    tree->set_viewport_size(viewport);
    tree->set_scale(scale);
    return tree;
}

inline bool touch(UiTree& tree, glm::vec2 at, bool pressed, std::int64_t finger = 1) {
    return tree.dispatch(TouchEvent{finger, at, pressed});
}

inline bool drag(UiTree& tree, glm::vec2 at, std::int64_t finger = 1) {
    return tree.dispatch(TouchDragEvent{finger, at, {0.0f, 0.0f}});
}

// Press and release in the same place; true when both were consumed.
inline bool tap(UiTree& tree, glm::vec2 at) {
    const bool down = touch(tree, at, true);
    const bool up = touch(tree, at, false);
    return down && up;
}

inline bool mouse_button(UiTree& tree, glm::vec2 at, bool pressed, bool emulated = false) {
    MouseButtonEvent event;
    event.button = MouseButton::left;
    event.position = at;
    event.pressed = pressed;
    event.emulated_from_touch = emulated;
    return tree.dispatch(event);
}

inline glm::vec2 centre(const Control& control) {
    const Rect& r = control.get_global_rect();
    return r.position + r.size * 0.5f;
}

}  // namespace mb::test
