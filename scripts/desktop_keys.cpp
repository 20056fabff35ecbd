// The keys a desktop player expects: F11 and Alt+Enter for fullscreen, Esc to back out.

#include "scripts/main.hpp"

namespace marbleton {

bool Main::_handle_desktop_key(const mb::KeyEvent& key) {
    // A held key repeats; one press is one toggle.
    if (!key.pressed || key.repeat) return false;
    if (key.key == mb::Key::f11 || (key.key == mb::Key::enter && key.alt)) {
        platform_.toggle_fullscreen();
        return true;
    }
    if (key.key != mb::Key::escape) return false;
    // The topmost thing shown goes first, as its Close or Back button would do.
    const auto shown = [](const mb::Control* c) { return c && c->is_visible_in_tree(); };
    if (shown(image_preview_panel)) {
        _close_image_preview();
    } else if (shown(content_menu_panel)) {
        _close_content_menu();
    } else if (showroom_mode) {
        _exit_showroom();
    }
    return true;
}

}  // namespace marbleton
