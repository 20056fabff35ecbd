// Shared by the save file and the cloud save, so that a value reads the same from either.

#include "persist/progress_fields.hpp"

#include <algorithm>
#include <unordered_set>

#include "persist/progress_lists.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

using mb::Json;
using mb::TextNumbers;

// Matches the whole text exactly, case included, so a near miss counts as unknown and
// difficulty_from falls back.
bool is_difficulty(const std::string& value) {
    return std::find(DIFFICULTY_OPTIONS.begin(), DIFFICULTY_OPTIONS.end(), value) !=
           DIFFICULTY_OPTIONS.end();
}

bool is_showroom_environment(const std::string& value) {
    return std::any_of(SHOWROOM_ENVIRONMENTS.begin(), SHOWROOM_ENVIRONMENTS.end(),
                       [&](const auto& entry) { return entry.first == value; });
}

// Null, meaning a missing key, and a value of another type both become an empty text, so the
// callers need one membership test and no null check.
std::string text_of(const Json* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

Json progress_fields_json(const Main& game) {
    Json data = Json::object();
    data["active_pack_ids"] = game._current_active_pack_ids();
    data["completed_level_ids"] = game.completed_level_ids;
    data["completed_models"] = game.completed_models;
    data["current_level"] = game.current_level;
    data["difficulty"] = game.difficulty;
    data["discovered_image_paths"] = game.discovered_image_paths;
    data["highest_level"] = game.highest_level;
    data["level_penalty"] = game.level_penalty;
    data["saved_gallery_paths"] = game.saved_gallery_paths;
    data["showroom_environment"] = game.showroom_environment;
    return data;
}

ProgressLevels read_progress_levels(const Json& data, int current_fallback) {
    // The raw current level is the fallback for the highest, so a save without "highest_level"
    // that says 7 reads as 7 and 7 before the clamps.
    const int current = mb::json_int(data, "current_level", current_fallback, TextNumbers::accept);
    const int highest = mb::json_int(data, "highest_level", current, TextNumbers::accept);
    ProgressLevels levels;
    levels.current = std::clamp(current, 1, MAX_LEVEL);
    // Runs after current is clamped: its lower bound is then at most MAX_LEVEL, which std::clamp
    // needs. A highest of 5 beside a current of 9 is raised to 9, if MAX_LEVEL allows 9.
    levels.highest = std::clamp(highest, levels.current, MAX_LEVEL);
    return levels;
}

std::string difficulty_from(const Json* value) {
    const std::string text = text_of(value);
    return is_difficulty(text) ? text : "medium";
}

std::string showroom_environment_from(const Json* value) {
    const std::string text = text_of(value);
    return is_showroom_environment(text) ? text : "shelf";
}

SavedList normalized_level_ids(const Json* list, int highest_level) {
    SavedList ids;
    if (!list || !list->is_array()) return ids;
    std::unordered_set<int> named;
    for (const Json& item : *list) {
        // An entry that does not read as a number gives 0, which the next line drops together with
        // real zeros.
        const int level = mb::json_as_int(item, 0, TextNumbers::accept);
        // Repeats are found on the parsed number, not the text. Negative numbers pass: 3, "03", 0,
        // -2 gives "3", "-2".
        if (level != 0 && named.insert(level).second) ids.push_back(std::to_string(level));
    }
    // Past the cap, levels from 1 to highest_level are kept ahead of the rest, so highest_level
    // has to be settled before this call, as _load_progress does.
    return useful_entries_first(ids, MAX_SAVED_LEVEL_IDS, level_of_progress(highest_level)).entries;
}

}  // namespace marbleton
