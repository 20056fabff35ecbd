/*
 * Merges an uploaded save with the stored one. The save with more progress supplies the base, then
 * the progress lists and the highest level are overwritten with values drawn from both. Members of
 * an unexpected type count as absent in these comparisons, so they cause no exception.
 */
#include "server/saves/save_merge.hpp"

#include <cstddef>
#include <tuple>
#include <unordered_set>

#include "server/saves/save_lists.hpp"

namespace quillory {

namespace {

using nlohmann::json;

// The empty array is static because the result is a reference that must outlive the call.
const json& list_or_empty(const json& save, const char* name) {
    static const json empty = json::array();
    const auto found = save.find(name);
    return found != save.end() && found->is_array() ? *found : empty;
}

// Equal JSON numbers (1, 1.0) must hash alike, which the library's hash does not promise.
struct ItemHash {
    std::size_t operator()(const json* item) const {
        return item->is_number() ? std::hash<double>{}(item->get<double>())
                                 : std::hash<json>{}(*item);
    }
};
struct ItemEqual {
    bool operator()(const json* a, const json* b) const { return *a == *b; }
};

json union_of(const json& first, const json& second) {
    // The set holds pointers into the two inputs, which avoids copying items just to compare them.
    // Repeats within one list are dropped too: [1, 2, 2] and [2, 3] give [1, 2, 3].
    std::unordered_set<const json*, ItemHash, ItemEqual> seen(first.size() + second.size());
    json out = json::array();
    out.get_ref<json::array_t&>().reserve(first.size() + second.size());
    for (const json* list : {&first, &second})
        for (const json& item : *list)
            if (seen.insert(&item).second) out.push_back(item);
    return out;
}

const json* number_member(const json& save, const char* name) {
    const auto found = save.find(name);
    return found != save.end() && found->is_number() ? &*found : nullptr;
}

double number_or(const json& save, const char* name, double fallback) {
    const json* number = number_member(save, name);
    return number ? number->get<double>() : fallback;
}

// Highest level (the level played when the save names none), then levels completed.
std::tuple<double, std::size_t> progress_of(const json& save) {
    // Tuples compare from the left, so level 5 with 2 completed beats level 4 with 90. The count
    // decides only between equal levels.
    const double level = number_or(save, "current_level", number_or(save, "level", 0));
    return {number_or(save, "highest_level", level),
            list_or_empty(save, "completed_level_ids").size()};
}

}  // namespace

json merge_save(const json& stored, const json& upload) {
    // With nothing stored yet the upload is taken as it is, without the union.
    if (!stored.is_object()) return upload;
    // On equal progress the upload is the newer save, so it leads.
    json merged = progress_of(upload) >= progress_of(stored) ? upload : stored;
    for (const char* name : kProgressLists) {
        // A list that neither save names stays absent instead of appearing as an empty array.
        if (!stored.contains(name) && !upload.contains(name)) continue;
        merged[name] = union_of(list_or_empty(stored, name), list_or_empty(upload, name));
    }
    constexpr const char* kHighest = "highest_level";
    const json* kept = number_member(stored, kHighest);
    const json* sent = number_member(upload, kHighest);
    // Copies the JSON value itself, not the double used to compare, so an integer stays an
    // integer.
    if (kept && (!sent || kept->get<double>() > sent->get<double>()))
        merged[kHighest] = *kept;
    else if (sent)
        merged[kHighest] = *sent;
    return merged;
}

}  // namespace quillory
