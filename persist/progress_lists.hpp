#pragma once
// The longest lists a progress save holds, wherever they are read from (the save file at start,
// a cloud save): a few times what play can produce, so that a bloated list costs a start or a
// load no more than a real one. Past a cap the rest of a list is dropped; where some entries
// are of use to the game and others are not, the useful ones are kept first.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/io/json_file.hpp"

namespace marbleton {

// Level numbers completed: the levels below the highest level reached come first.
inline constexpr std::size_t MAX_SAVED_LEVEL_IDS = 5'000;
// Models completed (the catalogue has fifteen): the catalogue's own ids come first.
inline constexpr std::size_t MAX_SAVED_MODEL_IDS = 60;
// Active packs: the service's library is read up to 2,000 packs, the shipped ones come on top.
inline constexpr std::size_t MAX_SAVED_PACK_IDS = 2'100;
// Discovered and gallery pictures, each list: the first ones, in order.
inline constexpr std::size_t MAX_SAVED_PICTURE_PATHS = 10'000;

struct CappedList {
    std::vector<mb::Json> entries;
    bool cut = false;  // entries were dropped for the cap
};

// The first `cap` elements of a list (none when it is not a list), in order.
CappedList first_entries(const mb::Json* list, std::size_t cap);
// At most `cap` elements: those `useful` accepts first, then the others, each in their order.
// `useful` is asked once per element, in order, so it may drop repeats itself.
CappedList useful_entries_first(const std::vector<mb::Json>& list, std::size_t cap,
                                const std::function<bool(const mb::Json&)>& useful);

// The lists that both readers take as read, held to their caps; not a list gives none.
CappedList read_model_ids(const mb::Json* list);
CappedList read_picture_paths(const mb::Json* list);

// A completed-level entry names a level the player can have finished, and not one already named.
std::function<bool(const mb::Json&)> level_of_progress(int highest_level);
// A completed-model entry is a catalogue id not already named.
std::function<bool(const mb::Json&)> catalogue_model();

}  // namespace marbleton
