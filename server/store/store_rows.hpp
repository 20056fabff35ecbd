#pragma once

#include <cstddef>

#include "server/store/database.hpp"
#include "server/store/records.hpp"

namespace quillory {

// Records read from result rows, starting at column `first`, so one joined row can carry
// several records side by side. The column orders are the ones of these lists.
inline constexpr const char* kUserColumnList =
    "u.id, u.email, u.username, u.display_name, u.birthdate, u.password_hash, u.created_at";
inline constexpr std::size_t kUserColumnCount = 7;
inline constexpr const char* kSessionColumnList =
    "s.token_hash, s.device_id, s.device_name, s.created_at, s.last_seen, s.revoked";
inline constexpr std::size_t kSessionColumnCount = 6;
inline constexpr const char* kSignedInJoin = "FROM sessions s JOIN users u ON u.id = s.user_id ";
inline constexpr const char* kPackColumnList =
    "p.slug, p.app_slug, p.title, p.min_age, p.free, p.sha256, p.size";

User user_of(const Row& row, std::size_t first = 0);
Session session_of(const Row& row, std::size_t first, std::int64_t user_id);
PackInfo pack_of(const Row& row, std::size_t first = 0);

}  // namespace quillory
