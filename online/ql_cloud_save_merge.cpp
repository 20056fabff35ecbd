/*
 * Joins a loaded cloud save with progress the running game gained while the answer was on its way.
 * The caller takes one mark when the request goes out and compares it with a fresh one when the
 * answer is applied; only if they differ does the merge run. It rewrites the loaded lists and
 * level numbers in place and only reads the game, so nothing changes there until the caller takes
 * the result over.
 */
#include "online/ql_cloud_save_merge.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "persist/progress_lists.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

using mb::Json;

// An entry's identity in a list: level entries by their number, others by their JSON text.
std::string list_key(const Json& entry) {
    return mb::to_compact_text(entry);
}
std::string level_key(const Json& entry) {
    // The number 7 and the text "7" both give the key "7", so a level saved in either form is not
    // listed twice.
    return std::to_string(mb::json_as_int(entry, 0, mb::TextNumbers::accept));
}

// The local entries first, so that none of them is dropped for the cap.
SavedList united(const SavedList& local, const std::optional<SavedList>& loaded,
                 std::string (*key)(const Json&), std::size_t cap) {
    SavedList list = local;
    if (!loaded) return list;
    std::unordered_set<std::string> named;
    for (const Json& entry : local) named.insert(key(entry));
    for (const Json& entry : *loaded) {
        // With a cap of 3, local 1, 2 and loaded 2, 3, 4 give 1, 2, 3: the repeated 2 is skipped
        // and 4 finds no room.
        if (list.size() >= cap) break;
        if (named.insert(key(entry)).second) list.push_back(entry);
    }
    return list;
}

}  // namespace

ProgressMark progress_mark(const Main& game) {
    // The values follow the member order of ProgressMark. current_level is not among them, so a
    // change of level alone does not cause a merge.
    return {game.highest_level, game.completed_level_ids, game.completed_models,
            game.discovered_image_paths, game.saved_gallery_paths};
}

void merge_local_progress(LoadedCloudSave& loaded, ProgressLevels& levels, const Main& game) {
    levels.current = std::max(levels.current, game.current_level);
    // Uses the current level raised just above, so highest cannot end below it: loaded 5 of 8 and
    // a game at 9 of 9 give 9 and 9.
    levels.highest = std::max({levels.highest, game.highest_level, levels.current});
    // The cap grows to the local list's own length when that is longer; such a list is kept whole
    // and takes no loaded entries.
    loaded.completed_level_ids =
        united(game.completed_level_ids, loaded.completed_level_ids, level_key,
               std::max(MAX_SAVED_LEVEL_IDS, game.completed_level_ids.size()));
    loaded.completed_models = united(game.completed_models, loaded.completed_models, list_key,
                                     std::max(MAX_SAVED_MODEL_IDS, game.completed_models.size()));
    loaded.discovered_image_paths =
        united(game.discovered_image_paths, loaded.discovered_image_paths, list_key,
               std::max(MAX_SAVED_PICTURE_PATHS, game.discovered_image_paths.size()));
    loaded.saved_gallery_paths =
        united(game.saved_gallery_paths, loaded.saved_gallery_paths, list_key,
               std::max(MAX_SAVED_PICTURE_PATHS, game.saved_gallery_paths.size()));
}

}  // namespace marbleton
