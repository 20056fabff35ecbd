#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace quillory {

// The save as compact JSON of at most max_bytes. A save over the cap loses elements of its
// progress lists, newest first (a list is in order of arrival, so the oldest are the last to
// go), always from the list that takes the most room, until it fits. Throws a 413 when even
// empty lists leave it too large. Linear in the size of the save.
std::string fitted_save_text(nlohmann::json save, std::size_t max_bytes);
// The same, fitting `save` itself: on a 413 it is left as it was.
std::string fit_save(nlohmann::json& save, std::size_t max_bytes);

}  // namespace quillory
