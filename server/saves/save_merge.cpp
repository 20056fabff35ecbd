#include "server/saves/save_merge.hpp"

#include <algorithm>
#include <array>

namespace quillory {

namespace {

constexpr std::array kUnionLists = {"completed_level_ids", "completed_models",
                                    "discovered_image_paths", "saved_gallery_paths"};

nlohmann::json list_or_empty(const nlohmann::json& save, const char* name) {
    const auto found = save.find(name);
    return found != save.end() && found->is_array() ? *found : nlohmann::json::array();
}

nlohmann::json union_of(const nlohmann::json& first, const nlohmann::json& second) {
    nlohmann::json out = nlohmann::json::array();
    for (const nlohmann::json* list : {&first, &second})
        for (const nlohmann::json& item : *list)
            if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    return out;
}

bool has_number(const nlohmann::json& save, const char* name) {
    const auto found = save.find(name);
    return found != save.end() && found->is_number();
}

}  // namespace

nlohmann::json merge_save(const nlohmann::json& stored, const nlohmann::json& upload) {
    nlohmann::json merged = upload;
    if (!stored.is_object()) return merged;
    for (const char* name : kUnionLists) {
        if (!stored.contains(name) && !upload.contains(name)) continue;
        merged[name] = union_of(list_or_empty(stored, name), list_or_empty(upload, name));
    }
    constexpr const char* kHighest = "highest_level";
    if (has_number(stored, kHighest) &&
        (!has_number(upload, kHighest) ||
         stored[kHighest].get<double>() > upload[kHighest].get<double>()))
        merged[kHighest] = stored[kHighest];
    return merged;
}

}  // namespace quillory
