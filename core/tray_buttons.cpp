// The tray row: one button per tray item, with the piece's colour as a swatch and the
// selection or hint border.

#include <cstdio>

#include "platform/ui/style_box.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

// Rebuilds the tray row from scratch out of _needed_tray_items, so the buttons hold no state that
// has to be kept in step. Selection and difficulty are read while building, which is why callers
// change them first and rebuild afterwards. A press leads back through _on_tray_pressed, which
// rebuilds this row in turn.
constexpr glm::vec2 kTrayButtonMinSize{112.0f, 74.0f};
constexpr float kSwatchSize = 18.0f;
constexpr float kSwatchInset = 8.0f;

// Darkens the piece's colour to 35% so that the full-strength swatch stands out on it: a channel
// of 0.8 becomes 0.28.
glm::vec4 tray_background(const std::string& color) {
    const glm::vec4 rgba = brick_color(color);
    return {rgba.x * 0.35f, rgba.y * 0.35f, rgba.z * 0.35f, 0.92f};
}

glm::vec4 selection_border() {
    return mb::lightened(ACCENT, 0.2f);
}

}  // namespace

void Main::_rebuild_tray() {
    if (!tray_row) return;
    tray_row->queue_free_children();

    for (const TrayItem& item : _needed_tray_items()) {
        char text[96];
        if (item.count > 1) {
            std::snprintf(text, sizeof text, "%s x%d\n%s", item.type.c_str(), item.count,
                          capitalize_first(item.color).c_str());
        } else {
            std::snprintf(text, sizeof text, "%s\n%s", item.type.c_str(),
                          capitalize_first(item.color).c_str());
        }
        // Hints exist on easy and medium; on the other settings no button is highlighted.
        bool highlighted = false;
        if (difficulty == "easy") {
            highlighted = item.correct;
        } else if (difficulty == "medium") {
            for (const BrickDef& brick : _current_step_bricks())
                highlighted |= brick.color == item.color;
        }
        // Selection is tested first, so a chosen piece shows its selection border even when it is
        // also hinted.
        const glm::vec4 border = item.key == selected_tray_key ? selection_border()
                                 : highlighted                 ? TRAY_HIGHLIGHT_BORDER
                                                               : ACCENT;

        auto button = tray_row->make_child<mb::Button>(text, item.key);
        button->custom_minimum_size = kTrayButtonMinSize;
        button->font_size = 14.0f;
        _style_button(button.get(), tray_background(item.color), border);
        // The handler runs long after this loop, when the item list is gone, so it captures its
        // own copy of the key.
        const std::string key = item.key;
        button->on_pressed = [this, key] { _on_tray_pressed(key); };

        auto swatch = button->make_child<mb::ColorRect>(brick_color(item.color), "Swatch");
        // With all anchors at the top left corner, the offsets are plain positions: the swatch
        // spans 8 to 26 on both axes.
        swatch->set_anchors(0.0f, 0.0f, 0.0f, 0.0f);
        swatch->set_offsets(kSwatchInset, kSwatchInset, kSwatchInset + kSwatchSize,
                            kSwatchInset + kSwatchSize);
        // Lets a press on the swatch reach the button beneath it.
        swatch->mouse_filter = mb::MouseFilter::ignore;
    }
}

}  // namespace marbleton
