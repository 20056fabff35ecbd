#pragma once
// Input events as the game sees them. Positions and movements are in drawable pixels of the
// window (y grows downward), already scaled for high-DPI screens.

#include <cstdint>
#include <string>
#include <variant>

#include <glm/vec2.hpp>

namespace mb {

struct TouchEvent {
    std::int64_t finger = 0;
    glm::vec2 position{0.0f};
    bool pressed = false;
    // A release that ends the touch without a tap: a second finger made it a pinch.
    bool cancelled = false;
};

// A lone finger resting while its press is held back (see TouchGestures), for the pressed
// look only: nothing acts on it. It ends (held false) just before the finger's press goes
// out, or when a second finger makes the touch a pinch.
struct TouchHoldEvent {
    std::int64_t finger = 0;
    glm::vec2 position{0.0f};
    bool held = false;
};

struct TouchDragEvent {
    std::int64_t finger = 0;
    glm::vec2 position{0.0f};
    glm::vec2 relative{0.0f};
};

enum class MouseButton { left = 1, middle = 2, right = 3, wheel_up = 4, wheel_down = 5, other = 9 };

struct MouseButtonEvent {
    MouseButton button = MouseButton::left;
    glm::vec2 position{0.0f};
    bool pressed = false;
    bool emulated_from_touch = false;  // SDL's copy of a touch
};

struct MouseMotionEvent {
    glm::vec2 position{0.0f};
    glm::vec2 relative{0.0f};
    bool left_held = false;
    bool emulated_from_touch = false;
};

struct MouseWheelEvent {
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // +y scrolls up / away from the user
};

// Two fingers moving on the glass. `scale` is how much their spread grew since the last
// report: above 1 they move apart.
struct PinchEvent {
    glm::vec2 position{0.0f};  // midway between the two fingers
    float scale = 1.0f;
};

// Editing keys as text inputs need them, and F11 for the window. Shortcuts arrive already
// resolved: paste is Ctrl+V (or Shift+Insert) with the clipboard's text, copy Ctrl+C (or
// Ctrl+Insert), cut Ctrl+X (or Shift+Delete), select_all Ctrl+A.
enum class Key {
    unknown,
    backspace,
    del,
    left,
    right,
    home,
    end,
    enter,
    escape,
    tab,
    paste,
    copy,
    cut,
    select_all,
    f11
};

struct KeyEvent {
    Key key = Key::unknown;
    bool pressed = false;
    std::string text;    // the clipboard's text, for Key::paste
    bool shift = false;  // held: Tab goes backward, caret moves extend the selection
    bool alt = false;
    bool repeat = false;  // sent again while the key is held
};

struct TextInputEvent {
    std::string text;  // UTF-8
};

using InputEvent =
    std::variant<TouchEvent, TouchDragEvent, MouseButtonEvent, MouseMotionEvent, MouseWheelEvent,
                 KeyEvent, TextInputEvent, PinchEvent, TouchHoldEvent>;

// Where a pointer event lands, when it has a position at all.
bool event_position(const InputEvent& event, glm::vec2& out);

}  // namespace mb
