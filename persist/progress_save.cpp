// The progress save file: read once at start, written whole (atomically) whenever progress or
// settings change. Every reader falls back to the start value of its field, and every list is
// held to its cap (persist/progress_lists.hpp). The file is outside bytes: it is parsed with a
// depth cap and its values are read in place, never copied whole.

#include "persist/progress_fields.hpp"
#include "persist/progress_lists.hpp"
#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {

using mb::Json;
using mb::TextNumbers;

Json Main::_variant_to_array(const Json& value) {
    return value.is_array() ? value : Json::array();
}

void Main::_load_progress() {
    const auto text = mb::read_file_text(platform_.files().resolve(SAVE_PATH));
    if (!text) return;
    const auto parsed = mb::parse_json(*text);
    if (!parsed || !parsed->is_object()) return;
    const Json& data = *parsed;
    const auto member = [&](const char* key) { return mb::json_member(data, key); };

    const ProgressLevels levels = read_progress_levels(data, 1);
    current_level = levels.current;
    highest_level = levels.highest;
    difficulty = difficulty_from(member("difficulty"));
    showroom_environment = showroom_environment_from(member("showroom_environment"));
    completed_models = read_model_ids(member("completed_models")).entries;
    const Json* pack_ids = member("active_pack_ids");
    saved_active_pack_ids =
        _normalize_pack_id_list(pack_ids && pack_ids->is_array() ? *pack_ids : Json::array());
    discovered_image_paths = read_picture_paths(member("discovered_image_paths")).entries;
    saved_gallery_paths = read_picture_paths(member("saved_gallery_paths")).entries;
    completed_level_ids = normalized_level_ids(member("completed_level_ids"), highest_level);
    level_penalty = mb::json_int(data, "level_penalty", 0, TextNumbers::accept);
}

void Main::_save_progress() {
    const std::filesystem::path path = platform_.files().resolve(SAVE_PATH);
    std::string text = mb::to_file_text(progress_fields_json(*this));
    // A save made while a request is in flight reaches the service with a later one.
    if (ql_token.empty() || !ql_pending_request.empty() || ql_transport_loading) {
        save_writes.replace(path, std::move(text));
        return;
    }
    // The upload holds the slot while the file is written off the frame, so that what is asked
    // for meanwhile follows it as it would follow the upload; a write that fails sends nothing.
    ql_pending_request = "save_post";
    save_writes.replace(path, std::move(text), [this](bool written) {
        ql_pending_request.clear();
        if (written) _ql_upload_cloud_save();
        if (ql_pending_request.empty()) _ql_start_next_pack_download();  // what waited for it
    });
}

}  // namespace marbleton
