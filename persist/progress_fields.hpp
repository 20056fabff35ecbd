#pragma once
// The progress values that the save file and the cloud save share: the object of the save
// file's ten keys, and the readers both apply to values that come from outside the game.

#include <string>
#include <vector>

#include "platform/io/json_file.hpp"

namespace marbleton {

class Main;

// The ten keys of the save file, from the current fields; "active_pack_ids" holds the packs
// active at this moment, not the saved active list.
mb::Json progress_fields_json(const Main& game);

struct ProgressLevels {
    int current = 1;
    int highest = 1;
};
// "current_level" (current_fallback when missing) and "highest_level" (the current level when
// missing), held to 1 <= current <= highest <= MAX_LEVEL.
ProgressLevels read_progress_levels(const mb::Json& data, int current_fallback);

// The value when it is one of the known ids, else the fallback id ("medium", "shelf").
std::string difficulty_from(const mb::Json* value);
std::string showroom_environment_from(const mb::Json* value);

// Level numbers as decimal texts: "3", 3 and "03" are all "3"; zero and repeats are dropped, and
// the list is held to its cap.
std::vector<mb::Json> normalized_level_ids(const mb::Json* list, int highest_level);

}  // namespace marbleton
