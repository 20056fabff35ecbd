// Runs on background work: it reads only the answer it was given.

#include "online/ql_cloud_save_read.hpp"

#include "persist/progress_fields.hpp"
#include "persist/progress_lists.hpp"
#include "scripts/main.hpp"

namespace marbleton {

using mb::Json;

namespace {

// A present member that is not a list gives an empty list.
std::optional<SavedList> taken(CappedList list, bool& cut) {
    // Keeps a cut noted by an earlier list, since one flag serves them all.
    cut = cut || list.cut;
    return std::move(list.entries);
}

}  // namespace

// The level numbers are gathered first because the completed levels further down are ranked by the
// highest level read from them. Each optional is filled only when its member is present, which is
// how the frame later tells a missing member from an empty one.
std::optional<LoadedCloudSave> read_cloud_save(const Json& answer, int current_level) {
    const Json* save = mb::json_member(answer, "save");
    if (!save || !save->is_object()) return std::nullopt;
    // Gives a pointer into the answer, or null when the member is missing. The results hold their
    // own values, so they outlive the answer.
    const auto member = [save](const char* key) { return mb::json_member(*save, key); };
    LoadedCloudSave loaded;
    for (const char* key : {"current_level", "level", "highest_level"}) {
        // Copied unconverted: read_progress_levels interprets them, here for the ranking and again
        // on the frame.
        if (const Json* value = member(key)) loaded.levels[key] = *value;
    }
    bool& cut = loaded.lists_cut;
    if (const Json* ids = member("active_pack_ids")) {
        loaded.active_pack_ids = Main::_normalize_pack_id_list(*ids);
        // Both tests are needed: a list over the cap that normalises to fewer entries than the cap
        // lost nothing to it and is not reported. This assigns the flag instead of adding to it,
        // so it must stay ahead of the other lists.
        cut = ids->is_array() && ids->size() > MAX_SAVED_PACK_IDS &&
              loaded.active_pack_ids->size() == MAX_SAVED_PACK_IDS;
    }
    if (const Json* list = member("discovered_image_paths"))
        loaded.discovered_image_paths = taken(read_picture_paths(list), cut);
    if (const Json* list = member("saved_gallery_paths"))
        loaded.saved_gallery_paths = taken(read_picture_paths(list), cut);
    if (const Json* list = member("completed_level_ids")) {
        // Over the cap, the levels the loaded save can have reached come first.
        const int highest =
            read_progress_levels(loaded.levels, mb::json_int(loaded.levels, "level", current_level,
                                                             mb::TextNumbers::accept))
                .highest;
        // The type is tested before get_ref, which demands an array. Any other type gives an empty
        // list that still counts as present, so it replaces the game's list.
        loaded.completed_level_ids =
            list->is_array()
                ? taken(useful_entries_first(list->get_ref<const Json::array_t&>(),
                                             MAX_SAVED_LEVEL_IDS, level_of_progress(highest)),
                        cut)
                : SavedList{};
    }
    if (const Json* list = member("completed_models"))
        loaded.completed_models = taken(read_model_ids(list), cut);
    if (const Json* value = member("difficulty")) loaded.difficulty = difficulty_from(value);
    if (const Json* value = member("showroom_environment")) {
        loaded.showroom_environment = showroom_environment_from(value);
    }
    return loaded;
}

}  // namespace marbleton
