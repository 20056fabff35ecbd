// Each level's picture, picture loading, discovery and the completion panel's picture buttons.

#include <algorithm>
#include <cmath>

#include "packs/picture_textures.hpp"
#include "scripts/main.hpp"

namespace marbleton {

// Chooses the level's picture by number, wrapping round the sorted list of active pictures, then
// loads it at once, asks for it, or puts the request off until the first frame is done.
void Main::_apply_level_background(int level_num, bool shown_at_once) {
    // The old path, ticket and flag go before any return, so a late decode for the previous level
    // cannot land on this one and an empty path means there is no picture.
    current_level_image_path.clear();
    level_picture_ticket.reset();
    level_picture_after_first_frame = false;
    if (!background_material) return;
    if (background_image_paths.empty()) {
        background_material->texture = nullptr;
        background_material->albedo = {1.0f, 1.0f, 1.0f, 0.0f};
        return;
    }
    const int count = static_cast<int>(background_image_paths.size());
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again. With 5 pictures, level 7 gives index 1 and level 0 gives 4. The empty list has
    // returned above, so count is not zero.
    const int index = ((level_num - 1) % count + count) % count;
    current_level_image_path = background_image_paths[static_cast<std::size_t>(index)];
    if (shown_at_once) {
        _take_level_picture_now();
    } else if (platform_.frame_count() == 0) {
        // The start's first frame draws without it: its decode, and the picture libraries' load
        // before it, would only take cores from that frame.
        level_picture_after_first_frame = true;
    } else {
        // Until the ticket is ready the material keeps the texture it had.
        _request_level_picture();
    }
    background_material->albedo = {1.0f, 1.0f, 1.0f, 0.0f};
}

// The flag must be cleared before the update call below, which would otherwise see it still set
// and call back here without end.
void Main::_request_level_picture() {
    level_picture_after_first_frame = false;
    level_picture_ticket = request_picture_texture(picture_cache, platform_.files(),
                                                   current_level_image_path, kFullPictureSide);
    _update_level_picture();  // at once when the cache has the picture
}

// Run on every picture update, and directly after a request; it does nothing when no request is
// waiting.
void Main::_update_level_picture() {
    if (level_picture_after_first_frame) {
        if (platform_.frame_count() == 0) {
            // Asks for another frame so that the postponed request is looked at again.
            platform_.request_frame_within(0.0);
            return;
        }
        // This call comes back into this method, so the ticket may already be used and reset when
        // it returns; the null check below covers that.
        _request_level_picture();
    }
    if (!level_picture_ticket || !level_picture_ticket->ready()) return;
    // A ticket that is ready without a texture leaves the previous one in place, and is dropped
    // all the same, so it is not tried again.
    if (background_material && level_picture_ticket->texture()) {
        background_material->texture = level_picture_ticket->texture();
    }
    level_picture_ticket.reset();
}

// The poll comes before the three updates so that what it takes in can be shown in the same frame.
void Main::_update_pictures() {
    _drop_gone_gallery_thumbnails();
    picture_cache.poll();
    _update_gallery();
    _update_level_picture();
    _update_image_preview();
    // A decode finishing on a worker changes nothing a frame can see until a frame takes it.
    if (picture_cache.decodes_under_way() > 0) platform_.request_frame_within(0.0);
}

namespace {

std::filesystem::path picture_file(const mb::FileRoots& files, const std::string& path) {
    if (path.empty()) return {};
    const bool prefixed = path.rfind("res://", 0) == 0 || path.rfind("user://", 0) == 0;
    return prefixed ? files.resolve(path) : std::filesystem::path(path);
}

}  // namespace

// Returns the texture itself rather than a ticket, and null for an empty path without asking the
// cache.
mb::TexturePtr load_picture_texture(mb::PictureCache& cache, const mb::FileRoots& files,
                                    const std::string& path, int max_side) {
    const std::filesystem::path file = picture_file(files, path);
    return file.empty() ? nullptr : cache.load(file, max_side);
}

mb::PictureTicketPtr request_picture_texture(mb::PictureCache& cache, const mb::FileRoots& files,
                                             const std::string& path, int max_side) {
    const std::filesystem::path file = picture_file(files, path);
    // An empty path names no file: the cache answers at once with no picture.
    return cache.request(file, max_side);
}

// Rounds up so the picture is not smaller than its box: 112 units at scale 1.3 make 145.6, so 146.
// The clamp keeps at least 1 and at most the full picture side.
int picture_side_for(float box_units, float ui_scale) {
    return std::clamp(static_cast<int>(std::ceil(box_units * ui_scale)), 1, kFullPictureSide);
}

mb::TexturePtr Main::_load_texture_compat(const std::string& path) {
    return load_picture_texture(picture_cache, platform_.files(), path, kFullPictureSide);
}

// Without a slash the whole path is the name; "packs/sky.png" gives "sky.png".
std::string picture_file_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds each path once and leaves saving the progress to the caller.
void Main::_mark_current_image_discovered() {
    if (current_level_image_path.empty()) return;
    if (std::find(discovered_image_paths.begin(), discovered_image_paths.end(),
                  current_level_image_path) == discovered_image_paths.end()) {
        discovered_image_paths.push_back(current_level_image_path);
    }
}

void Main::_on_save_current_image_pressed() {
    if (current_level_image_path.empty()) {
        _show_message("No level image to save.", 1.3f);
        return;
    }
    _mark_current_image_discovered();
    if (std::find(saved_gallery_paths.begin(), saved_gallery_paths.end(),
                  current_level_image_path) != saved_gallery_paths.end()) {
        _show_message("Already saved in gallery.", 1.3f);
        return;
    }
    saved_gallery_paths.push_back(current_level_image_path);
    _save_progress();
    // Must follow the push_back, since the button reads the gallery list to decide on "Saved".
    _update_save_image_button();
    _show_message("Image saved to gallery.", 1.5f);
}

// Derives text and state anew from the current path and the gallery list, so it has to run after
// either changes.
void Main::_update_save_image_button() {
    if (!save_image_button) return;
    if (current_level_image_path.empty()) {
        save_image_button->text = "No Image";
        save_image_button->disabled = true;
    } else if (std::find(saved_gallery_paths.begin(), saved_gallery_paths.end(),
                         current_level_image_path) != saved_gallery_paths.end()) {
        save_image_button->text = "Saved";
        save_image_button->disabled = true;
    } else {
        save_image_button->text = "Save Image";
        save_image_button->disabled = false;
    }
}

void Main::_update_view_image_button() {
    if (view_image_button) view_image_button->disabled = current_level_image_path.empty();
}

void Main::_on_view_current_image_pressed() {
    if (current_level_image_path.empty()) {
        _show_message("No level image to view.", 1.4f);
        return;
    }
    _show_image_preview(current_level_image_path);
}

}  // namespace marbleton
