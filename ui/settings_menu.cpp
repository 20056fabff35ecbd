// The Settings screen: the tray difficulty, the showroom environment, and sound and vibration.
// Every row is a label that takes the free width and buttons of the toolkit's default look; a
// choice is saved, the screen built again to show it, and a toast tells what changed.

#include <algorithm>

#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

constexpr float kRowFontSize = 17.0f;
constexpr float kRowHeight = 48.0f;
// Shared by the single-button rows, so that their buttons line up in one column.
constexpr float kChoiceWidth = 120.0f;
// Vibration turned on gives a taste of it.
constexpr float kTastePulseStrength = 0.5f;
constexpr std::uint32_t kTastePulseMs = 60;

// Returns null when the menu gives no row, so callers test the result before adding buttons. The
// expanding label takes the spare width and pushes the buttons to the row's far end.
std::shared_ptr<mb::HBox> add_setting_row(Main& game, const std::string& label_text,
                                          glm::vec4 color) {
    auto row = game._add_menu_row();
    if (!row) return nullptr;
    auto label = row->make_child<mb::Label>(label_text, "SettingLabel");
    label->size_flags_horizontal = mb::SizeFlags::expand_fill;
    label->font_size = kRowFontSize;
    label->font_color = color;
    return row;
}

// Disabled (and doing nothing) when the action would change nothing.
void add_setting_button(mb::HBox& row, const std::string& text, float width, bool enabled,
                        std::function<void()> action) {
    auto button = row.make_child<mb::Button>(text);
    button->custom_minimum_size = {width, kRowHeight};
    button->font_size = kRowFontSize;
    // A disabled button also gets no handler, so the action passed for it is simply dropped.
    button->disabled = !enabled;
    if (enabled) button->on_pressed = std::move(action);
}

}  // namespace

// Builds the whole screen from the current members. The volume, mute and vibration setters below
// call it again after a change, so labels and disabled states are never patched in place.
void Main::_show_settings_menu() {
    _open_content_menu("Settings");
    _add_menu_info("Difficulty changes how many hints appear in the brick tray.");
    // One flag drives both the text and the state of the button: the current option reads
    // "Selected" or "Active" and cannot be pressed, the others read "Choose" or "Use".
    const auto add_choice = [this](const std::string& label_text, glm::vec4 color, bool current,
                                   const char* chosen, const char* choose,
                                   std::function<void()> action) {
        if (auto row = add_setting_row(*this, label_text, color)) {
            add_setting_button(*row, current ? chosen : choose, kChoiceWidth, !current,
                               std::move(action));
        }
    };
    for (const std::string& id : DIFFICULTY_OPTIONS) {
        // The handler holds its own copy of id, since it runs long after the loop has ended.
        add_choice(capitalize_first(id), TEXT_PRIMARY, id == difficulty, "Selected", "Choose",
                   [this, id] { _set_difficulty(id); });
    }
    _add_menu_info("Showroom environment (display label only for now).");
    for (const auto& [id, label] : SHOWROOM_ENVIRONMENTS) {
        // The init-capture copies the structured binding into the handler, which then owns its
        // string.
        add_choice(label, TEXT_SECONDARY, id == showroom_environment, "Active", "Use",
                   [this, id = id] { _set_showroom_environment(id); });
    }

    _add_menu_info(
        "Sounds play as bricks snap, combos climb and builds finish; the device "
        "vibrates on snaps and wrong picks.");
    // The gap between the two buttons comes out of the shared width: with a gap of 8, each would
    // be (120 - 8) / 2 = 56 wide.
    if (auto row =
            add_setting_row(*this, "Volume " + std::to_string(sound_volume) + "%", TEXT_PRIMARY)) {
        // The two steps span the width of one choice button.
        const float step_width = (kChoiceWidth - row->gap) / 2.0f;
        // Greyed out at 0, as the plus button is at 100. The handler reads sound_volume when
        // pressed, not when the row was built.
        add_setting_button(*row, "\u2212", step_width, sound_volume > 0,
                           [this] { _set_sound_volume(sound_volume - SOUND_VOLUME_STEP); });
        add_setting_button(*row, "+", step_width, sound_volume < 100,
                           [this] { _set_sound_volume(sound_volume + SOUND_VOLUME_STEP); });
    }
    // The label tells the present state and the button what a press will do, so the two texts are
    // opposites. Either press changes something, hence the button is always enabled.
    if (auto row = add_setting_row(*this, sound_muted ? "Sound muted" : "Sound on", TEXT_PRIMARY)) {
        add_setting_button(*row, sound_muted ? "Unmute" : "Mute", kChoiceWidth, true,
                           [this] { _set_sound_muted(!sound_muted); });
    }
    if (auto row = add_setting_row(*this, haptics_enabled ? "Vibration on" : "Vibration off",
                                   TEXT_PRIMARY)) {
        add_setting_button(*row, haptics_enabled ? "Turn Off" : "Turn On", kChoiceWidth, true,
                           [this] { _set_haptics_enabled(!haptics_enabled); });
    }
}

// Clamped before it is stored, so a step past an end lands on it: 95 plus a step of 10 would give
// 100. The member must be set first, because the rebuilt screen and the toast both read it.
void Main::_set_sound_volume(int percent) {
    sound_volume = std::clamp(percent, 0, 100);
    _save_settings();
    _show_settings_menu();
    _show_message("Volume: " + std::to_string(sound_volume) + "%", 1.2f);
}

// The volume is left as it is, so unmuting returns to the percentage chosen before.
void Main::_set_sound_muted(bool muted) {
    sound_muted = muted;
    _save_settings();
    _show_settings_menu();
    _show_message(muted ? "Sound: Muted" : "Sound: On", 1.2f);
}

void Main::_set_haptics_enabled(bool enabled) {
    haptics_enabled = enabled;
    _save_settings();
    _show_settings_menu();
    _show_message(enabled ? "Vibration: On" : "Vibration: Off", 1.2f);
    // Comes after the member is set, so the pulse is asked for with vibration already on. Turning
    // it off gives none.
    if (enabled) _pulse(kTastePulseStrength, kTastePulseMs);
}

}  // namespace marbleton
