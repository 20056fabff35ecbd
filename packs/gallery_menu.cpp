// The Gallery screen: the saved pictures with a thumbnail each, to view or remove. The rows
// show at once; a thumbnail the cache does not have yet is decoded off the main thread and
// replaces its placeholder on a later frame.

#include <algorithm>
#include <cstdio>

#include "packs/picture_textures.hpp"
#include "platform/ui/style_box.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

constexpr glm::vec4 kThumbFill{0.08f, 0.12f, 0.18f, 0.95f};
constexpr glm::vec4 kThumbBorder{0.2f, 0.55f, 0.9f, 0.8f};
// List width (units) from which the text fits between thumbnail and buttons.
constexpr float kGalleryRowWideFrom = 400.0f;

void drop_pictures(mb::Control& control) {
    if (auto* picture = dynamic_cast<mb::TextureRect*>(&control)) picture->texture = nullptr;
    for (const auto& child : control.children()) drop_pictures(*child);
}

bool row_gone(const Main::PendingThumbnail& pending) {
    const mb::TextureRect* picture = pending.picture.get();
    return !picture || !picture->is_visible_in_tree();
}

// True once a thumbnail needs nothing more: its picture arrived, or its row is gone.
bool settle(const Main::PendingThumbnail& pending) {
    if (row_gone(pending)) return true;
    if (!pending.ticket->ready()) return false;
    pending.picture->texture = pending.ticket->texture();
    if (mb::Control* placeholder = pending.placeholder.get()) placeholder->visible = false;
    return true;
}

}  // namespace

void Main::_on_gallery_pressed() {
    _show_gallery_menu();
}

void Main::_show_gallery_menu() {
    _open_content_menu("Gallery");
    gallery_first_row.reset();
    gallery_built_for = platform_.ui().viewport_size();
    _add_menu_info(
        "Clearing a level discovers its picture. Save your favourites from the completion screen "
        "to keep them here.");
    char counts[96];
    std::snprintf(counts, sizeof counts, "Saved %d \u2022 Discovered %d images",
                  static_cast<int>(saved_gallery_paths.size()),
                  static_cast<int>(discovered_image_paths.size()));
    _add_menu_info(counts);
    if (saved_gallery_paths.empty()) {
        _add_menu_info(
            "No saved images yet. Clear a level, then tap Save Image on the completion screen.");
        return;
    }
    for (const mb::Json& path : saved_gallery_paths) {
        if (path.is_string()) _add_gallery_row(path.get<std::string>());
    }
}

void Main::_add_gallery_row(const std::string& path) {
    if (!content_menu_vbox) return;
    // One layout for the whole list: every row of one building has the same width.
    const bool narrow = gallery_first_row ? gallery_rows_narrow : _gallery_wants_narrow_rows();
    gallery_rows_narrow = narrow;
    mb::Control* holder = content_menu_vbox;
    if (narrow) {
        auto entry = content_menu_vbox->make_child<mb::VBox>("GalleryEntry");
        entry->gap = 6.0f;
        entry->mouse_filter = mb::MouseFilter::pass;
        holder = entry.get();
        if (!gallery_first_row) gallery_first_row = entry->handle();
    }
    auto label = std::make_shared<mb::Label>(
        picture_file_name(path) + "\nTap thumbnail or View to enlarge.", "GalleryLabel");
    label->size_flags_horizontal = mb::SizeFlags::expand_fill;
    label->autowrap = true;
    label->font_size = 16.0f;
    label->font_color = TEXT_PRIMARY;
    if (narrow) holder->add_child(label);

    auto row = holder->make_child<mb::HBox>("MenuRow");
    row->mouse_filter = mb::MouseFilter::pass;
    row->gap = 10.0f;
    row->custom_minimum_size.y = 118.0f;
    if (!gallery_first_row) gallery_first_row = row->handle();

    // The thumbnail opens the preview like a button: on release, so that a drag that scrolls
    // the list and happens to start on it does not open anything.
    auto thumb = row->make_child<mb::Button>("", "GalleryThumb");
    thumb->custom_minimum_size = {112.0f, 96.0f};
    thumb->size_flags_horizontal = mb::SizeFlags::fill;
    thumb->size_flags_vertical = mb::SizeFlags::shrink_center;
    const mb::StyleBox frame = _make_style(kThumbFill, 12, kThumbBorder, 1);
    thumb->style_normal = thumb->style_hover = thumb->style_pressed = frame;
    thumb->on_pressed = [this, path] { _show_image_preview(path); };
    // Decoded at the size the thumbnail shows on this screen, not the picture's own.
    const glm::vec2 box = thumb->custom_minimum_size;
    const int side = picture_side_for(std::max(box.x, box.y), platform_.ui_scale());
    mb::PictureTicketPtr ticket =
        request_picture_texture(picture_cache, platform_.files(), path, side);
    auto picture = thumb->make_child<mb::TextureRect>(ticket->texture(), "GalleryPicture");
    picture->set_full_rect();
    picture->set_offsets(4.0f, 4.0f, -4.0f, -4.0f);
    picture->mouse_filter = mb::MouseFilter::ignore;
    if (!ticket->ready()) {
        auto placeholder = thumb->make_child<mb::Panel>("GalleryPlaceholder");
        placeholder->set_full_rect();
        placeholder->set_offsets(4.0f, 4.0f, -4.0f, -4.0f);
        placeholder->style = _make_style(PICTURE_PLACEHOLDER, 8, PICTURE_PLACEHOLDER, 0);
        placeholder->mouse_filter = mb::MouseFilter::ignore;
        gallery_pending_thumbnails.push_back({picture, placeholder->handle(), ticket});
    }

    if (!narrow) row->add_child(label);

    auto column = row->make_child<mb::VBox>("GalleryButtons");
    column->gap = 6.0f;
    column->custom_minimum_size.x = 112.0f;
    column->size_flags_vertical = mb::SizeFlags::shrink_center;
    column->mouse_filter = mb::MouseFilter::pass;
    auto view = _make_button("View");
    view->custom_minimum_size = {104.0f, 44.0f};
    view->on_pressed = [this, path] { _show_image_preview(path); };
    auto remove = _make_button("Remove");
    remove->custom_minimum_size = {104.0f, 44.0f};
    remove->on_pressed = [this, path] { _on_remove_gallery_image(path); };
    column->add_child(view);
    column->add_child(remove);
}

// A phone's list leaves too little width between thumbnail and buttons for a file name:
// there the text stands on a line of its own above them.
bool Main::_gallery_wants_narrow_rows() {
    return _menu_list_width() < kGalleryRowWideFrom * platform_.ui().scale();
}

// Rows freed or hidden since the last frame give up their tickets before the cache is
// polled, so that it drops what arrives for them rather than keeping it.
void Main::_drop_gone_gallery_thumbnails() {
    std::erase_if(gallery_pending_thumbnails, row_gone);
}

void Main::_update_gallery() {
    std::erase_if(gallery_pending_thumbnails, settle);
    // The rows take the arrangement of the new width; the tree learns a new window size as the
    // frame draws, so this follows one frame later.
    const mb::Control* first = gallery_first_row.get();
    if (!first || first->is_queued_for_deletion() || !content_menu_panel->visible) return;
    if (platform_.ui().viewport_size() == gallery_built_for) return;
    gallery_built_for = platform_.ui().viewport_size();
    if (_gallery_wants_narrow_rows() != gallery_rows_narrow) _show_gallery_menu();
}

// The rows of a closed menu stay until it opens again; their pictures need not, nor do the
// decodes still under way for them.
void Main::_release_menu_pictures() {
    if (content_menu_vbox) drop_pictures(*content_menu_vbox);
    gallery_pending_thumbnails.clear();
}

void Main::_on_remove_gallery_image(const std::string& path) {
    saved_gallery_paths.erase(
        std::remove(saved_gallery_paths.begin(), saved_gallery_paths.end(), path),
        saved_gallery_paths.end());
    _save_progress();
    _show_gallery_menu();
}

}  // namespace marbleton
