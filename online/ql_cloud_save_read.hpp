#pragma once
// A downloaded cloud save read and checked off the frame: each member by the save file's own
// rules and each list held to its cap, into values that the frame then takes over in one step.

#include <optional>
#include <string>
#include <vector>

#include "platform/io/json_file.hpp"

namespace marbleton {

// A member that is missing stays empty here and leaves its field as it is.
struct LoadedCloudSave {
    mb::Json levels = mb::Json::object();  // "current_level", "level", "highest_level" as sent
    std::optional<std::vector<std::string>> active_pack_ids;  // normalised
    std::optional<std::vector<mb::Json>> discovered_image_paths;
    std::optional<std::vector<mb::Json>> saved_gallery_paths;
    std::optional<std::vector<mb::Json>> completed_level_ids;  // as received, only capped
    std::optional<std::vector<mb::Json>> completed_models;
    std::optional<std::string> difficulty;
    std::optional<std::string> showroom_environment;
    bool lists_cut = false;  // a list was longer than its cap
};

// The answer's "save", or nothing when that is not an object. current_level stands in for
// level numbers the save lacks, as it does when the save is applied.
std::optional<LoadedCloudSave> read_cloud_save(const mb::Json& answer, int current_level);

}  // namespace marbleton
