// Start-up, the frame tick, routing of unhandled pointer input and the build action lock.

#include <variant>

#include "scripts/main.hpp"

namespace marbleton {

Main::Main(mb::Platform& platform) : platform_(platform) {}

// Start-up ends in a deferred step: this returns before _finish_startup scans the background
// images and starts current_level, so code here cannot count on a started level.
void Main::on_start() {
    mb::remove_stale_temp_files(platform_.files().resolve(SAVE_PATH).parent_path());
    _load_progress();
    _load_settings();
    _build_world();
    _build_ui();
    _connect_button_clicks();
    _ql_setup();
    platform_.call_deferred([this] { _finish_startup(); });
}

void Main::_finish_startup() {
    _scan_background_images();
    _start_level(current_level);
}

void Main::on_frame(float delta) {
    save_writes.poll();
    if (save_writes.busy()) platform_.request_frame_within(0.0);  // to take the result over
    _update_message_timer(delta);
    _update_feedback_devices();
    _update_ghost_pulse(delta);
    if (showroom_mode) _update_showroom_camera();
    _update_hud_visibility();
    _update_stud_culling();
    _update_pictures();
    _add_pack_rows_slice();
}

// Handlers are tried in a fixed order and the first to claim the event ends the routing. Zoom
// comes before the showroom, so it works there too; the showroom then takes whatever is left.
// Releases get through the checks but have no effect.
void Main::on_input(const mb::InputEvent& event) {
    if (const auto* key = std::get_if<mb::KeyEvent>(&event); key && _handle_desktop_key(*key))
        return;
    if (_handle_zoom_input(event)) return;  // a wheel or a pinch only ever zooms
    if (showroom_mode) {
        _handle_showroom_input(event);
        return;
    }
    bool pressed = false;
    glm::vec2 position{0.0f};
    if (const auto* touch = std::get_if<mb::TouchEvent>(&event)) {
        pressed = touch->pressed;
        position = touch->position;
    } else if (const auto* mouse = std::get_if<mb::MouseButtonEvent>(&event)) {
        if (mouse->button != mb::MouseButton::left) return;
        // SDL's copy of a touch: the touch itself decides, once it is known to be no pinch.
        if (mouse->emulated_from_touch) return;
        pressed = mouse->pressed;
        position = mouse->position;
    } else {
        return;
    }
    if (pressed && !level_completed && !_is_ui_blocking(position)) _handle_build_tap(position);
}

// The top 14 and bottom 16 percent of the screen block as well as the panels: at height 1000, y
// 100 and y 900 are blocked and y 500 is free. A null panel counts as hidden.
bool Main::_is_ui_blocking(glm::vec2 screen_pos) const {
    const auto shown = [](const mb::Control* c) { return c && c->is_visible_in_tree(); };
    if (shown(content_menu_panel) || shown(complete_panel) || shown(image_preview_panel) ||
        shown(showroom_back_panel)) {
        return true;
    }
    if (tray_panel && tray_panel->get_global_rect().contains(screen_pos)) return true;
    const float height = platform_.viewport_size().y;
    return screen_pos.y < 0.14f * height || screen_pos.y > 0.84f * height;
}

// True means the lock is now held and the caller owes a call to _end_build_action; until the
// unlock, further calls get false.
bool Main::_begin_build_action() {
    if (build_action_locked || level_completed) return false;
    build_action_locked = true;
    return true;
}

void Main::_end_build_action() {
    // The lock stays held until the deferred call runs, so an action begun in between is still
    // refused.
    platform_.call_deferred([this] { _unlock_build_action(); });
}

void Main::_unlock_build_action() {
    build_action_locked = false;
}

}  // namespace marbleton
