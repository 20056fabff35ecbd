// The cloud save: the progress of the save file, uploaded after every save while signed in
// and idle, and loaded back on request. A loaded save is outside bytes and is read with the
// save file's own readers.

#include "persist/progress_fields.hpp"
#include "scripts/main.hpp"

namespace marbleton {

using mb::Json;

Json Main::_ql_build_save_payload() const {
    Json save = progress_fields_json(*this);
    save["level"] = current_level;
    save["updated_at"] = platform_.clock().local_datetime();
    return save;
}

void Main::_ql_upload_cloud_save() {
    if (ql_token.empty() || !ql_pending_request.empty()) return;
    Json body = Json::object();
    body["app_slug"] = QL_APP_SLUG;
    body["save"] = _ql_build_save_payload();
    _ql_request("/save", "POST", body, "save_post");
}

void Main::_ql_download_cloud_save() {
    if (ql_token.empty()) {
        _show_message("Log in first to load cloud save.", 1.8f);
        return;
    }
    _ql_request("/save?app_slug=" + mb::HttpClient::percent_encode(QL_APP_SLUG), "GET",
                Json::object(), "save_get");
}

void Main::_ql_apply_cloud_save(const Json& answer) {
    const Json* save = mb::json_member(answer, "save");
    if (!save || !save->is_object()) {
        _show_message("No cloud save yet.", 1.6f);
        return;
    }
    const auto member = [save](const char* key) { return mb::json_member(*save, key); };
    // A member that is missing keeps the field as it is; one that is there replaces it.
    const ProgressLevels levels = read_progress_levels(
        *save, mb::json_int(*save, "level", current_level, mb::TextNumbers::accept));
    current_level = levels.current;
    highest_level = levels.highest;
    // The saved active list is kept normalised, so a missing member leaves it as it is.
    if (const Json* ids = member("active_pack_ids")) {
        saved_active_pack_ids = _normalize_pack_id_list(_variant_to_array(*ids));
    }
    if (const Json* list = member("discovered_image_paths"))
        discovered_image_paths = _saved_list(list);
    if (const Json* list = member("saved_gallery_paths")) saved_gallery_paths = _saved_list(list);
    // Taken as received: the level flow reads numbers and numeric texts alike.
    if (const Json* list = member("completed_level_ids")) completed_level_ids = _saved_list(list);
    if (const Json* list = member("completed_models")) completed_models = _saved_list(list);
    if (const Json* value = member("difficulty")) difficulty = difficulty_from(value);
    if (const Json* value = member("showroom_environment")) {
        showroom_environment = showroom_environment_from(value);
    }
    // The scan applies the loaded active list before the save: idle and signed in while the
    // answer is handled, that save uploads the loaded state, its packs included, at once.
    _scan_background_images();
    _save_progress();
    _start_level(current_level);
    _show_message("Cloud save loaded.", 1.6f);
}

}  // namespace marbleton
