#pragma once

#include <nlohmann/json.hpp>

namespace quillory {

// Progress is never lost to an upload from a device that has less of it: the highest level
// is the larger of the two, the lists of things done are the union in order of first
// appearance (stored first), and every other member is the upload's.
nlohmann::json merge_save(const nlohmann::json& stored, const nlohmann::json& upload);

}  // namespace quillory
