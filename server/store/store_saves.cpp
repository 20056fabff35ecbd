#include "server/store/store.hpp"

namespace quillory {

namespace {

std::vector<SaveVersion> versions_of(const Rows& rows) {
    std::vector<SaveVersion> out;
    for (const Row& r : rows) out.push_back({to_int(r[0]), to_int(r[1]), r[2]});
    return out;
}

constexpr const char* kNewestFirst =
    "SELECT version, created_at, body FROM saves WHERE user_id = ? AND app_slug = ? "
    "ORDER BY version DESC";

}  // namespace

std::int64_t Store::put_save(std::int64_t user_id, const std::string& app_slug, const Merge& merge,
                             std::int64_t now, int keep) {
    auto db = pool_.lease();
    WriteTransaction transaction(*db);
    // Uploads of one account from several devices or processes queue on the account's row,
    // so each merge sees the version before it.
    db->query("SELECT id FROM users WHERE id = ?" + std::string(db->row_lock()),
              {Value::integer(user_id)});
    const std::vector<Value> owner = {Value::integer(user_id), Value::text(app_slug)};
    const std::vector<SaveVersion> newest =
        versions_of(db->query(std::string(kNewestFirst) + " LIMIT 1", owner));
    std::optional<std::string> stored;
    std::int64_t version = 1;
    if (!newest.empty()) {
        stored = newest.front().body;
        version = newest.front().version + 1;
    }
    db->query(
        "INSERT INTO saves (user_id, app_slug, version, body, created_at) VALUES (?, ?, ?, ?, ?)",
        {Value::integer(user_id), Value::text(app_slug), Value::integer(version),
         Value::text(merge(stored)), Value::integer(now)});
    db->query("DELETE FROM saves WHERE user_id = ? AND app_slug = ? AND version <= ?",
              {Value::integer(user_id), Value::text(app_slug), Value::integer(version - keep)});
    transaction.commit();
    return version;
}

std::optional<SaveVersion> Store::latest_save(std::int64_t user_id, const std::string& app_slug) {
    std::vector<SaveVersion> newest = versions_of(pool_.lease()->query(
        std::string(kNewestFirst) + " LIMIT 1", {Value::integer(user_id), Value::text(app_slug)}));
    if (newest.empty()) return std::nullopt;
    return newest.front();
}

std::vector<SaveVersion> Store::save_history(std::int64_t user_id, const std::string& app_slug) {
    return versions_of(
        pool_.lease()->query(kNewestFirst, {Value::integer(user_id), Value::text(app_slug)}));
}

}  // namespace quillory
