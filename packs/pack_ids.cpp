// Canonical pack ids: every id from folders, files and the service goes through here.

#include <unordered_set>

#include "persist/progress_lists.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A list element as text: strings as they are, numbers and flags as JSON writes them.
std::string as_text(const mb::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return mb::to_compact_text(value);
    return {};
}

}  // namespace

std::string Main::_clean_pack_id(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_space(text[begin])) ++begin;
    while (end > begin && is_space(text[end - 1])) --end;
    std::string id = text.substr(begin, end - begin);
    for (char& c : id) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ' ') c = '_';
    }
    if (id.rfind("starter_", 0) == 0) id.replace(0, 8, "starter-");
    return id;
}

std::vector<std::string> Main::_normalize_pack_id_list(const mb::Json& list) {
    std::vector<std::string> ids;
    if (!list.is_array()) return ids;
    std::unordered_set<std::string> named;
    for (const mb::Json& item : list) {
        if (ids.size() == MAX_SAVED_PACK_IDS) break;
        std::string id = _clean_pack_id(as_text(item));
        if (!id.empty() && named.insert(id).second) ids.push_back(std::move(id));
    }
    return ids;
}

}  // namespace marbleton
