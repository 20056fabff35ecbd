// The Settings screen: the tray difficulty and the showroom environment.

#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

constexpr float kRowFontSize = 17.0f;
constexpr float kRowHeight = 48.0f;

}  // namespace

void Main::_show_settings_menu() {
    _open_content_menu("Settings");
    _add_menu_info("Difficulty changes how many hints appear in the brick tray.");

    // A row of a label that takes the free width and a default-looking button.
    const auto add_choice = [this](const std::string& label_text, glm::vec4 color, bool current,
                                   const char* chosen, const char* choose,
                                   std::function<void()> action) {
        auto row = _add_menu_row();
        if (!row) return;
        auto label = row->make_child<mb::Label>(label_text, "SettingLabel");
        label->size_flags_horizontal = mb::SizeFlags::expand_fill;
        label->font_size = kRowFontSize;
        label->font_color = color;
        auto button = row->make_child<mb::Button>(current ? chosen : choose);
        button->custom_minimum_size = {120.0f, kRowHeight};
        button->font_size = kRowFontSize;
        button->disabled = current;
        if (!current) button->on_pressed = std::move(action);
    };

    for (const std::string& id : DIFFICULTY_OPTIONS) {
        add_choice(capitalize_first(id), TEXT_PRIMARY, id == difficulty, "Selected", "Choose",
                   [this, id] { _set_difficulty(id); });
    }
    _add_menu_info("Showroom environment (display label only for now).");
    for (const auto& [id, label] : SHOWROOM_ENVIRONMENTS) {
        add_choice(label, TEXT_SECONDARY, id == showroom_environment, "Active", "Use",
                   [this, id = id] { _set_showroom_environment(id); });
    }
}

}  // namespace marbleton
