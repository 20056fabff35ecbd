#pragma once
// The on-screen keyboard of a phone's browser. SDL's emscripten driver cannot ask for it, so a
// hidden editable element of the page stands in for the focused text input: it takes the focus
// (which opens the keyboard) while the game's input has it, lies over the input so that the
// browser keeps it in view, and forwards what is typed, deleted, entered or pasted. A masked
// input gets a password element, so that the phone offers its password manager. With the
// element focused SDL hears no keys (it listens on the canvas only), so nothing arrives twice.

#include <vector>

#include "platform/base/input_event.hpp"
#include "platform/ui/ui_rect.hpp"

namespace mb {

class WebKeyboard {
  public:
    WebKeyboard();
    ~WebKeyboard();
    WebKeyboard(const WebKeyboard&) = delete;
    WebKeyboard& operator=(const WebKeyboard&) = delete;

    void set_active(bool on);
    void set_masked(bool masked);
    // Where the game's input is, in CSS pixels of the page.
    void set_rect(const Rect& css_pixels);
    void set_clipboard_text(const char* text);
    // Moves what the element forwarded since the last call to out.
    void take_events(std::vector<InputEvent>& out);
};

}  // namespace mb
