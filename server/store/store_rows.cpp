/*
 * Turns the text cells of a result row into records by position, counted from `first`, so a change
 * to a column list in the header needs the same change here.
 */
#include "server/store/store_rows.hpp"

namespace quillory {

User user_of(const Row& row, std::size_t first) {
    const auto cell = [&](std::size_t i) -> const std::string& { return row[first + i]; };
    return {to_int(cell(0)), cell(1), cell(2), cell(3), cell(4), cell(5), to_int(cell(6))};
}

// The session columns hold no user id, so the caller passes it in.
Session session_of(const Row& row, std::size_t first, std::int64_t user_id) {
    const auto cell = [&](std::size_t i) -> const std::string& { return row[first + i]; };
    return {
        cell(0), user_id, cell(1), cell(2), to_int(cell(3)), to_int(cell(4)), to_int(cell(5)) != 0};
}

PackInfo pack_of(const Row& row, std::size_t first) {
    const auto cell = [&](std::size_t i) -> const std::string& { return row[first + i]; };
    return {cell(0), cell(1),        cell(2), to_int(cell(3)), to_int(cell(4)) != 0,
            cell(5), to_int(cell(6))};
}

}  // namespace quillory
