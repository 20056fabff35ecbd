#include "server/saves/save_cap.hpp"

#include <algorithm>
#include <vector>

#include "server/saves/save_lists.hpp"
#include "server/service_error.hpp"

namespace quillory {

namespace {

// One progress list as it shrinks: its elements' sizes in the text, and how many stay.
struct Shrinking {
    nlohmann::json* list = nullptr;
    std::vector<std::size_t> sizes;
    std::size_t bytes = 0;  // of the elements that stay, with their commas
    std::size_t kept = 0;

    explicit Shrinking(nlohmann::json& of) : list(&of), kept(of.size()) {
        sizes.reserve(of.size());
        for (const nlohmann::json& item : of) sizes.push_back(item.dump().size());
        for (const std::size_t size : sizes) bytes += size + 1;
    }
    // The bytes the text loses with the last element that stays.
    std::size_t drop_last() {
        --kept;
        const std::size_t freed = sizes[kept] + (kept > 0 ? 1 : 0);
        bytes -= sizes[kept] + 1;
        return freed;
    }
};

}  // namespace

std::string fitted_save_text(nlohmann::json save, std::size_t max_bytes) {
    return fit_save(save, max_bytes);
}

std::string fit_save(nlohmann::json& save, std::size_t max_bytes) {
    std::string text = save.dump();
    if (text.size() <= max_bytes) return text;
    std::vector<Shrinking> lists;
    for (const char* name : kProgressLists) {
        const auto found = save.find(name);
        if (found != save.end() && found->is_array() && !found->empty()) lists.emplace_back(*found);
    }
    std::size_t size = text.size();
    while (size > max_bytes) {
        const auto largest = std::max_element(
            lists.begin(), lists.end(),
            [](const Shrinking& a, const Shrinking& b) { return a.bytes < b.bytes; });
        if (largest == lists.end() || largest->kept == 0)
            throw ServiceError(413, "The save is too large.");
        size -= largest->drop_last();
    }
    for (Shrinking& shrinking : lists)
        shrinking.list->erase(shrinking.list->begin() + static_cast<std::ptrdiff_t>(shrinking.kept),
                              shrinking.list->end());
    return save.dump();
}

}  // namespace quillory
