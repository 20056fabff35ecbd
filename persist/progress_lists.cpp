// Caps of the saved lists, each applied in one pass over the list.

#include "persist/progress_lists.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>

#include "core/catalogue.hpp"

namespace marbleton {

using mb::Json;

CappedList first_entries(const Json* list, std::size_t cap) {
    CappedList capped;
    if (!list || !list->is_array()) return capped;
    const std::size_t kept = std::min(list->size(), cap);
    // Copies just the kept elements, so an oversized list costs no more than the cap.
    capped.entries.assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(kept));
    capped.cut = kept < list->size();
    return capped;
}

CappedList useful_entries_first(const std::vector<Json>& list, std::size_t cap,
                                const std::function<bool(const Json&)>& useful) {
    CappedList capped;
    // Within the cap the list is returned as it came and `useful` is never asked, so repeats and
    // unknown entries stay in it.
    if (list.size() <= cap) {
        capped.entries = list;
        return capped;
    }
    capped.cut = true;
    // Marks positions rather than values, so a repeat that `useful` refused can still fill a free
    // place in the second pass.
    std::vector<bool> taken(list.size(), false);
    for (std::size_t i = 0; i < list.size() && capped.entries.size() < cap; ++i) {
        if (!useful(list[i])) continue;
        capped.entries.push_back(list[i]);
        taken[i] = true;
    }
    // Fills what room is left. With a cap of 3, the list x, A, y, B and A and B useful, the result
    // is A, B, x.
    for (std::size_t i = 0; i < list.size() && capped.entries.size() < cap; ++i) {
        if (!taken[i]) capped.entries.push_back(list[i]);
    }
    return capped;
}

CappedList read_model_ids(const Json* list) {
    // The type is checked first because get_ref throws on a value that is not an array; the
    // reference then spares a copy of the list.
    if (!list || !list->is_array()) return {};
    return useful_entries_first(list->get_ref<const Json::array_t&>(), MAX_SAVED_MODEL_IDS,
                                catalogue_model());
}

CappedList read_picture_paths(const Json* list) {
    return first_entries(list, MAX_SAVED_PICTURE_PATHS);
}

std::function<bool(const Json&)> level_of_progress(int highest_level) {
    // Shared, because std::function may copy the closure and the copies must agree on what was
    // named. The set outlives a single pass, so each list needs a predicate of its own.
    auto named = std::make_shared<std::unordered_set<int>>();
    return [named, highest_level](const Json& entry) {
        const int level = mb::json_as_int(entry, 0, mb::TextNumbers::accept);
        // The insert comes last, so a level out of range is never recorded.
        return level >= 1 && level <= highest_level && named->insert(level).second;
    };
}

std::function<bool(const Json&)> catalogue_model() {
    auto named = std::make_shared<std::unordered_set<std::string>>();
    return [named](const Json& entry) {
        if (!entry.is_string()) return false;
        const std::string& id = entry.get_ref<const std::string&>();
        const bool known = std::any_of(MODELS.begin(), MODELS.end(),
                                       [&](const ModelDef& model) { return model.id == id; });
        // Unknown ids never enter the set, which therefore grows no larger than the catalogue.
        return known && named->insert(id).second;
    };
}

}  // namespace marbleton
