// The page's side lives in keyboard_pre.js (the element and its listeners); this side only
// turns what it forwards into the game's events.

#include "platform/web/web_keyboard.hpp"

#include <emscripten.h>

#include <string>
#include <utility>

namespace mb {
namespace {

// What the element forwards, in the order it happened. One queue: there is one page.
std::vector<InputEvent>& forwarded() {
    // Filled by the exported functions below, which have no object to write to, and emptied by
    // take_events().
    static std::vector<InputEvent> events;
    return events;
}

void forward_key(Key key, std::string text = {}, bool shift = false) {
    KeyEvent press;
    press.key = key;
    press.pressed = true;
    press.text = std::move(text);
    press.shift = shift;
    // Copied before press is moved into the queue. Only the press keeps the text, so a paste is
    // not delivered a second time by its release.
    KeyEvent release = press;
    release.pressed = false;
    release.text.clear();
    forwarded().emplace_back(std::move(press));
    forwarded().emplace_back(std::move(release));
}

// The keys as keyboard_pre.js names them.
Key key_named(const std::string& name) {
    // Paste is not in the table because it needs its text, and so has a function of its own.
    static const std::pair<const char*, Key> keys[] = {
        {"Backspace", Key::backspace}, {"Delete", Key::del},    {"ArrowLeft", Key::left},
        {"ArrowRight", Key::right},    {"Home", Key::home},     {"End", Key::end},
        {"Enter", Key::enter},         {"Escape", Key::escape}, {"Tab", Key::tab},
        {"copy", Key::copy},           {"cut", Key::cut},       {"selectAll", Key::select_all},
    };
    for (const auto& [key_name, key] : keys)
        if (name == key_name) return key;
    return Key::unknown;
}

}  // namespace

extern "C" {

// The page calls these functions by name: extern "C" keeps the names plain, and KEEPALIVE keeps
// the linker from removing functions that no C++ code calls.
EMSCRIPTEN_KEEPALIVE void mb_keyboard_text(const char* text) {
    forwarded().emplace_back(TextInputEvent{text});
}

EMSCRIPTEN_KEEPALIVE void mb_keyboard_paste(const char* text) {
    forward_key(Key::paste, text);
}

EMSCRIPTEN_KEEPALIVE void mb_keyboard_key(const char* name, int shift) {
    const Key key = key_named(name);
    // A name outside the table is dropped here, so the game gets no event for it.
    if (key != Key::unknown) forward_key(key, {}, shift != 0);
}

}  // extern "C"

WebKeyboard::WebKeyboard() {
    EM_ASM({ Module.marbletonKeyboard.attach(); });
}

WebKeyboard::~WebKeyboard() {
    EM_ASM({ Module.marbletonKeyboard.setActive(false); });
}

void WebKeyboard::set_active(bool on) {
    // The bool arrives in JavaScript as the number 0 or 1; the comparison turns it back into a
    // boolean.
    EM_ASM({ Module.marbletonKeyboard.setActive($0 != 0); }, on);
}

void WebKeyboard::set_masked(bool masked) {
    EM_ASM({ Module.marbletonKeyboard.setMasked($0 != 0); }, masked);
}

void WebKeyboard::set_rect(const Rect& css) {
    EM_ASM({ Module.marbletonKeyboard.setRect($0, $1, $2, $3); }, css.position.x, css.position.y,
           css.size.x, css.size.y);
}

void WebKeyboard::set_clipboard_text(const char* text) {
    // The script receives only an address in the program's memory, so it must read the string
    // there before this call returns.
    EM_ASM({ Module.marbletonKeyboard.copy(UTF8ToString($0)); }, text);
}

void WebKeyboard::take_events(std::vector<InputEvent>& out) {
    for (InputEvent& event : forwarded()) out.push_back(std::move(event));
    // The events are added after those already in out; without clearing, the next poll would
    // deliver them again.
    forwarded().clear();
}

}  // namespace mb
