// The progress save file: read once at start, written whole (atomically) whenever progress or
// settings change. Every reader falls back to the start value of its field. The file is outside
// bytes: it is parsed with a depth cap and its values are read in place, never copied whole.

#include <algorithm>

#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

using mb::Json;
using mb::TextNumbers;

bool is_difficulty(const std::string& value) {
    return std::find(DIFFICULTY_OPTIONS.begin(), DIFFICULTY_OPTIONS.end(), value) !=
           DIFFICULTY_OPTIONS.end();
}

bool is_showroom_environment(const std::string& value) {
    return std::any_of(SHOWROOM_ENVIRONMENTS.begin(), SHOWROOM_ENVIRONMENTS.end(),
                       [&](const auto& entry) { return entry.first == value; });
}

// Level numbers as decimal texts: "3", 3 and "03" are all "3"; zero and repeats are dropped.
std::vector<std::string> normalized_level_ids(const Json* list) {
    std::vector<std::string> ids;
    if (!list || !list->is_array()) return ids;
    for (const Json& item : *list) {
        const std::string id = std::to_string(mb::json_as_int(item, 0, TextNumbers::accept));
        if (id != "0" && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

Json Main::_variant_to_array(const Json& value) {
    return value.is_array() ? value : Json::array();
}

SavedList Main::_saved_list(const Json* value) {
    if (!value || !value->is_array()) return {};
    return SavedList(value->begin(), value->end());
}

void Main::_load_progress() {
    const auto text = mb::read_file_text(platform_.files().resolve(SAVE_PATH));
    if (!text) return;
    const auto parsed = mb::parse_json(*text);
    if (!parsed || !parsed->is_object()) return;
    const Json& data = *parsed;
    const auto member = [&](const char* key) { return mb::json_member(data, key); };

    current_level = mb::json_int(data, "current_level", 1, TextNumbers::accept);
    highest_level = mb::json_int(data, "highest_level", current_level, TextNumbers::accept);
    difficulty = mb::json_string(data, "difficulty", "medium");
    if (!is_difficulty(difficulty)) difficulty = "medium";
    showroom_environment = mb::json_string(data, "showroom_environment", "shelf");
    if (!is_showroom_environment(showroom_environment)) showroom_environment = "shelf";
    completed_models = _saved_list(member("completed_models"));
    const Json* pack_ids = member("active_pack_ids");
    saved_active_pack_ids =
        _normalize_pack_id_list(pack_ids && pack_ids->is_array() ? *pack_ids : Json::array());
    discovered_image_paths = _saved_list(member("discovered_image_paths"));
    saved_gallery_paths = _saved_list(member("saved_gallery_paths"));
    completed_level_ids = normalized_level_ids(member("completed_level_ids"));
    level_penalty = mb::json_int(data, "level_penalty", 0, TextNumbers::accept);

    current_level = std::clamp(current_level, 1, MAX_LEVEL);
    highest_level = std::clamp(highest_level, current_level, MAX_LEVEL);
}

void Main::_save_progress() {
    Json data = Json::object();
    data["active_pack_ids"] = _current_active_pack_ids();
    data["completed_level_ids"] = completed_level_ids;
    data["completed_models"] = completed_models;
    data["current_level"] = current_level;
    data["difficulty"] = difficulty;
    data["discovered_image_paths"] = discovered_image_paths;
    data["highest_level"] = highest_level;
    data["level_penalty"] = level_penalty;
    data["saved_gallery_paths"] = saved_gallery_paths;
    data["showroom_environment"] = showroom_environment;
    mb::replace_file_atomic(platform_.files().resolve(SAVE_PATH), mb::to_file_text(data));
}

}  // namespace marbleton
