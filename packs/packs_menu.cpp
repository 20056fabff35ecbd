// The Image Packs screen and the pack switch.

#include <algorithm>

#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

// Rows made in one frame: each is a label and a button to make and lay out, and a library of a
// few thousand packs at once would hold the frame that opens the screen.
constexpr std::size_t kPackRowsPerFrame = 100;

}  // namespace

void Main::_on_packs_pressed() {
    _show_packs_menu();
}

void Main::_show_packs_menu() {
    _open_content_menu("Image Packs");
    _add_menu_info(
        "Active packs decide which brick build reveal images appear behind levels. Bundled starter "
        "packs "
        "work offline. Log in to Quillory to sync the packs of your account.");
    packs_menu_rows_left.clear();
    for (const ImagePack& pack : image_packs) packs_menu_rows_left.push_back(pack.id);
    packs_menu_opening = content_menu_openings;
    packs_menu_rows_frame = platform_.frame_count() + 1;  // the first slice goes at once
    _add_pack_rows_slice();
}

void Main::_add_pack_rows_slice() {
    if (packs_menu_rows_left.empty()) return;
    // Another screen took the list, or it was closed: its rows are no longer wanted.
    if (packs_menu_opening != content_menu_openings || !content_menu_panel ||
        !content_menu_panel->visible) {
        packs_menu_rows_left.clear();
        return;
    }
    if (packs_menu_rows_frame == platform_.frame_count()) return;
    packs_menu_rows_frame = platform_.frame_count();
    const std::size_t count = std::min(packs_menu_rows_left.size(), kPackRowsPerFrame);
    for (std::size_t i = 0; i < count; ++i) {
        if (const ImagePack* pack = _get_pack(packs_menu_rows_left[i])) _add_pack_row(*pack);
    }
    packs_menu_rows_left.erase(packs_menu_rows_left.begin(),
                               packs_menu_rows_left.begin() + static_cast<std::ptrdiff_t>(count));
    if (!packs_menu_rows_left.empty()) platform_.request_frame_within(0.0);
}

void Main::_add_pack_row(const ImagePack& pack) {
    auto row = _add_menu_row();
    if (!row) return;
    row->custom_minimum_size.y = 88.0f;
    auto label =
        row->make_child<mb::Label>(pack.title + "\n" + std::to_string(pack.image_paths.size()) +
                                       " images \u2022 " + (pack.active ? "Active" : "Inactive"),
                                   "PackLabel");
    label->size_flags_horizontal = mb::SizeFlags::expand_fill;
    label->autowrap = true;
    label->font_size = 17.0f;
    label->font_color = TEXT_PRIMARY;
    auto button =
        row->make_child<mb::Button>(pack.active ? "Deactivate" : "Activate", "PackToggle");
    button->custom_minimum_size = {145.0f, 58.0f};
    button->size_flags_vertical = mb::SizeFlags::shrink_center;
    button->font_size = 16.0f;
    const std::string id = pack.id;
    button->on_pressed = [this, id] { _on_toggle_pack_pressed(id); };
}

void Main::_on_toggle_pack_pressed(const std::string& id) {
    ImagePack* pack = _get_pack(id);
    if (!pack) return;
    if (pack->active && _active_pack_count() <= 1) {
        _show_message("Keep at least one pack active.", 1.4f);
        return;
    }
    pack->active = !pack->active;
    auto listed = std::find(saved_active_pack_ids.begin(), saved_active_pack_ids.end(), id);
    if (pack->active && listed == saved_active_pack_ids.end()) saved_active_pack_ids.push_back(id);
    if (!pack->active && listed != saved_active_pack_ids.end()) saved_active_pack_ids.erase(listed);
    _refresh_active_background_image_paths();
    _apply_level_background(current_level);
    _save_progress();
    _show_packs_menu();
}

}  // namespace marbleton
