// The image preview: one picture shown large with its file name, over every menu.

#include "packs/picture_textures.hpp"
#include "scripts/main.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

constexpr glm::vec4 kPreviewFill{0.12f, 0.18f, 0.26f, 0.98f};
constexpr glm::vec4 kPreviewBorder{0.2f, 0.78f, 0.92f, 0.35f};

}  // namespace

void Main::_build_image_preview_panel() {
    if (!ui_root) return;
    auto panel = ui_root->make_child<mb::Panel>("ImagePreview");
    panel->set_anchors(0.035f, 0.065f, 0.965f, 0.935f);
    panel->style = _make_style(kPreviewFill, 24, kPreviewBorder, 2);
    panel->visible = false;
    image_preview_panel = panel.get();

    image_preview_label =
        _add_panel_title(panel.get(), "Gallery Image", "ImagePreviewLabel", 14.0f, 20.0f);

    auto picture = panel->make_child<mb::TextureRect>(nullptr, "ImagePreviewTexture");
    picture->set_full_rect();
    picture->set_offsets(16.0f, 58.0f, -16.0f, -74.0f);
    picture->mouse_filter = mb::MouseFilter::pass;
    image_preview_texture = picture.get();

    auto placeholder = panel->make_child<mb::Panel>("ImagePreviewPlaceholder");
    placeholder->set_full_rect();
    placeholder->set_offsets(16.0f, 58.0f, -16.0f, -74.0f);
    placeholder->style = _make_style(PICTURE_PLACEHOLDER, 12, PICTURE_PLACEHOLDER, 0);
    placeholder->mouse_filter = mb::MouseFilter::pass;
    placeholder->visible = false;
    image_preview_placeholder = placeholder.get();

    _add_close_button(panel.get(), "ImagePreviewClose", [this] { _close_image_preview(); });
}

void Main::_show_image_preview(const std::string& path) {
    if (!image_preview_panel || !image_preview_texture) return;
    mb::PictureTicketPtr ticket =
        request_picture_texture(picture_cache, platform_.files(), path, kFullPictureSide);
    if (ticket->ready() && !ticket->texture()) {
        _show_message("Could not load gallery image.", 1.6f);
        return;
    }
    image_preview_ticket = std::move(ticket);
    image_preview_coming_name = picture_file_name(path);
    // A hidden preview opens at once on a placeholder; a shown one keeps its picture and name
    // until the new picture has arrived.
    if (!image_preview_panel->visible) {
        image_preview_texture->texture = nullptr;
        if (image_preview_placeholder) image_preview_placeholder->visible = true;
        if (image_preview_label) image_preview_label->text = image_preview_coming_name;
        image_preview_panel->visible = true;
    }
    _update_image_preview();  // at once when the cache has the picture
}

// The picture arrived: shown with its name; or, when it did not decode, the preview is as it
// was before the request (closed again when the request opened it).
void Main::_update_image_preview() {
    if (!image_preview_ticket || !image_preview_ticket->ready()) return;
    mb::TexturePtr texture = image_preview_ticket->texture();
    image_preview_ticket.reset();
    const bool opened_for_it = image_preview_placeholder && image_preview_placeholder->visible;
    if (!texture) {
        if (opened_for_it) _close_image_preview();
        _show_message("Could not load gallery image.", 1.6f);
        return;
    }
    if (image_preview_placeholder) image_preview_placeholder->visible = false;
    if (image_preview_texture) image_preview_texture->texture = std::move(texture);
    if (image_preview_label) image_preview_label->text = image_preview_coming_name;
}

void Main::_close_image_preview() {
    image_preview_ticket.reset();  // a decode still under way is dropped
    if (image_preview_placeholder) image_preview_placeholder->visible = false;
    if (image_preview_panel) image_preview_panel->visible = false;
    if (image_preview_texture) image_preview_texture->texture = nullptr;
}

}  // namespace marbleton
