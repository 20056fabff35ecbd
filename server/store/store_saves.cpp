#include "server/store/store.hpp"
#include "server/store/store_rows.hpp"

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

std::optional<Store::SignedInSave> Store::signed_in_save(const std::string& token_hash,
                                                         const std::string& app_slug) {
    // The newest version by an index lookup of its number, so that no older body is read.
    const Rows rows = pool_.lease()->query(
        std::string("SELECT ") + kUserColumnList + ", " + kSessionColumnList +
            ", v.version, v.created_at, v.body " + kSignedInJoin +
            "LEFT JOIN saves v ON v.user_id = u.id AND v.app_slug = ? AND v.version = "
            "(SELECT MAX(m.version) FROM saves m WHERE m.user_id = u.id AND m.app_slug = ?) "
            "WHERE s.token_hash = ?",
        {Value::text(app_slug), Value::text(app_slug), Value::text(token_hash)});
    if (rows.empty()) return std::nullopt;
    const Row& row = rows.front();
    SignedInSave found{signed_in_of(row), std::nullopt};
    constexpr std::size_t kSaveFirst = kUserColumnCount + kSessionColumnCount;
    if (!row[kSaveFirst].empty())
        found.latest =
            SaveVersion{to_int(row[kSaveFirst]), to_int(row[kSaveFirst + 1]), row[kSaveFirst + 2]};
    return found;
}

std::vector<SaveVersion> Store::save_history(std::int64_t user_id, const std::string& app_slug) {
    return versions_of(
        pool_.lease()->query(kNewestFirst, {Value::integer(user_id), Value::text(app_slug)}));
}

}  // namespace quillory
