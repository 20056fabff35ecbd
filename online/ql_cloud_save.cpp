// The cloud save: the progress of the save file, uploaded after every save while signed in
// and idle, and loaded back on request. A loaded save is outside bytes: it is read and checked
// by the save file's own rules on background work, its lists held to their caps, and taken
// over on the frame in one step.

#include <memory>
#include <utility>

#include "online/ql_cloud_save_merge.hpp"
#include "online/ql_cloud_save_read.hpp"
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
    // The start's own request goes first, as when it holds the slot.
    if (ql_token.empty() || ql_transport_loading || !ql_pending_request.empty()) return;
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
    // What the answer must not undo: the play made while it is on its way.
    if (ql_pending_request == "save_get") {
        ql_load_mark = std::make_shared<const ProgressMark>(progress_mark(*this));
    }
}

void Main::_ql_apply_cloud_save(Json answer) {
    const int level_now = current_level;
    platform_.background().run([this, answer = std::move(answer), level_now,
                                mark = std::exchange(ql_load_mark, nullptr)](
                                   mb::StopToken) -> mb::BackgroundWork::Result {
        auto loaded =
            std::make_shared<std::optional<LoadedCloudSave>>(read_cloud_save(answer, level_now));
        return [this, loaded, mark] { _ql_take_cloud_save(std::move(*loaded), mark.get()); };
    });
}

void Main::_ql_take_cloud_save(std::optional<LoadedCloudSave> read, const ProgressMark* mark) {
    if (!read) {
        _show_message("No cloud save yet.", 1.6f);
        return;
    }
    LoadedCloudSave& loaded = *read;
    ProgressLevels levels = read_progress_levels(
        loaded.levels,
        mb::json_int(loaded.levels, "level", current_level, mb::TextNumbers::accept));
    const bool merged = mark && *mark != progress_mark(*this);
    if (merged) merge_local_progress(loaded, levels, *this);
    current_level = levels.current;
    highest_level = levels.highest;
    // A member that is missing keeps the field as it is; one that is there replaces it.
    const auto take = [](auto& field, auto& value) {
        if (value) field = std::move(*value);
    };
    take(saved_active_pack_ids, loaded.active_pack_ids);
    take(discovered_image_paths, loaded.discovered_image_paths);
    take(saved_gallery_paths, loaded.saved_gallery_paths);
    // Taken as received: the level flow reads numbers and numeric texts alike.
    take(completed_level_ids, loaded.completed_level_ids);
    take(completed_models, loaded.completed_models);
    take(difficulty, loaded.difficulty);
    take(showroom_environment, loaded.showroom_environment);
    // The scan applies the loaded active list before the save: idle and signed in while the
    // answer is handled, that save uploads the loaded state, its packs included, at once.
    _scan_background_images();
    _save_progress();
    _start_level(current_level);
    std::string shown =
        merged ? "Cloud save loaded and merged with new progress." : "Cloud save loaded.";
    if (loaded.lists_cut) shown += " Lists past their limits were cut.";
    _show_message(shown, 1.6f);
}

}  // namespace marbleton
