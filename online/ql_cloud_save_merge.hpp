#pragma once
// Play made while a "Load Save" answer was on its way is kept: when the progress changed since
// the press, the loaded save is merged with it instead of replacing it.

#include <vector>

#include "online/ql_cloud_save_read.hpp"
#include "persist/progress_fields.hpp"

namespace marbleton {

class Main;

// The progress as it stood at a moment: what a load must not undo.
struct ProgressMark {
    int highest_level = 1;
    std::vector<mb::Json> completed_level_ids;
    std::vector<mb::Json> completed_models;
    std::vector<mb::Json> discovered_image_paths;
    std::vector<mb::Json> saved_gallery_paths;
    bool operator==(const ProgressMark&) const = default;
};

ProgressMark progress_mark(const Main& game);

// The higher of each level number, and each list the game's entries followed by the loaded
// ones it lacks, held to its cap. The settings stay the loaded save's.
void merge_local_progress(LoadedCloudSave& loaded, ProgressLevels& levels, const Main& game);

}  // namespace marbleton
