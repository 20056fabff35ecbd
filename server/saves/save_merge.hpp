#pragma once

#include <nlohmann/json.hpp>

namespace quillory {

// Progress is never lost to an upload from a device that has less of it: the highest level
// is the larger of the two and the lists of things done are the union in order of first
// appearance (stored first). Every other member ("where I was": level, difficulty, packs,
// showroom) comes whole from the save with the most progress, so a fresh device that uploads
// its level-1 state never moves the player back. Linear in the sizes of the lists.
nlohmann::json merge_save(const nlohmann::json& stored, const nlohmann::json& upload);

}  // namespace quillory
