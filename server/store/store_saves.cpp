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

// Whether a new save of the account would be one more than it may keep. On PostgreSQL the
// account's row is locked first, so two new saves of one account are counted one after the
// other (SQLite's write lock does the same).
bool at_save_limit(Database& db, std::int64_t user_id, const std::string& app_slug, int max_saves) {
    db.query("SELECT id FROM users WHERE id = ?" + std::string(db.row_lock()),
             {Value::integer(user_id)});
    const Rows others =
        db.query("SELECT COUNT(DISTINCT app_slug) FROM saves WHERE user_id = ? AND app_slug <> ?",
                 {Value::integer(user_id), Value::text(app_slug)});
    return to_int(others.at(0).at(0)) >= max_saves;
}

// The uploads' hits in their rate window; the bucket's older windows go when a new one starts.
void count_uploads(Database& db, const Store::SaveLimits& limits, std::int64_t uploads) {
    const Value bucket = Value::text(limits.rate_bucket);
    const Value window = Value::integer(limits.window_start);
    const Value count = Value::integer(uploads);
    const Rows counted = db.query(
        "INSERT INTO rate_hits (bucket, window_start, hits) VALUES (?, ?, ?) "
        "ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_hits.hits + ? "
        "RETURNING hits",
        {bucket, window, count, count});
    if (to_int(counted.at(0).at(0)) == uploads)
        db.query("DELETE FROM rate_hits WHERE bucket = ? AND window_start < ?", {bucket, window});
}

}  // namespace

std::optional<std::int64_t> Store::put_save(std::int64_t user_id, const std::string& app_slug,
                                            const Merge& merge, std::int64_t now,
                                            SaveLimits limits) {
    // Each lost race means another upload of this account was written, and uploads are
    // rate-limited per account, so the tries end long before this.
    constexpr int kMaxTries = 100;
    return pool_.run([&](Database& db) -> std::optional<std::int64_t> {
        const std::vector<Value> owner = {Value::integer(user_id), Value::text(app_slug)};
        for (int attempt = 0; attempt < kMaxTries; ++attempt) {
            // The newest version and the window's upload count in one statement (one row,
            // NULLs where there is none).
            const Row newest =
                db.query(
                      "SELECT n.version, n.body, (SELECT hits FROM rate_hits WHERE bucket = ? "
                      "AND window_start = ?) FROM (SELECT 1 AS one) o LEFT JOIN (SELECT version, "
                      "body FROM saves WHERE user_id = ? AND app_slug = ? ORDER BY version DESC "
                      "LIMIT 1) n ON 1 = 1",
                      {Value::text(limits.rate_bucket), Value::integer(limits.window_start),
                       owner[0], owner[1]})
                    .at(0);
            std::optional<std::string> stored;
            std::int64_t version = 1;
            if (!newest[0].empty()) {
                stored = newest[1];
                version = to_int(newest[0]) + 1;
            }
            const std::int64_t hits = newest[2].empty() ? 0 : to_int(newest[2]);
            const MergedSave merged = merge(stored, hits);
            // The lock is held for the write only. The version number is the compare-and-swap:
            // another upload that wrote it first leaves this insert without a row.
            WriteTransaction transaction(db);
            if (version == 1 && limits.max_saves > 0 &&
                at_save_limit(db, user_id, app_slug, limits.max_saves))
                return std::nullopt;
            const Rows written = db.query(
                "INSERT INTO saves (user_id, app_slug, version, body, created_at) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING version",
                {Value::integer(user_id), Value::text(app_slug), Value::integer(version),
                 Value::text(merged.body), Value::integer(now)});
            if (written.empty()) continue;
            if (!limits.rate_bucket.empty()) count_uploads(db, limits, merged.uploads);
            if (limits.versions_kept > 0)
                db.query("DELETE FROM saves WHERE user_id = ? AND app_slug = ? AND version <= ?",
                         {Value::integer(user_id), Value::text(app_slug),
                          Value::integer(version - limits.versions_kept)});
            transaction.commit();
            return version;
        }
        throw DatabaseUnavailable("uploads of one save kept overtaking each other");
    });
}

std::optional<Store::SignedInSave> Store::signed_in_save(const std::string& token_hash,
                                                         const std::string& app_slug) {
    // The newest version by an index lookup of its number, so that no older body is read.
    const Rows rows = pool_.run([&](Database& db) {
        return db.query(
            std::string("SELECT ") + kUserColumnList + ", " + kSessionColumnList +
                ", v.version, v.created_at, v.body " + kSignedInJoin +
                "LEFT JOIN saves v ON v.user_id = u.id AND v.app_slug = ? AND v.version = "
                "(SELECT MAX(m.version) FROM saves m WHERE m.user_id = u.id AND m.app_slug = ?) "
                "WHERE s.token_hash = ?",
            {Value::text(app_slug), Value::text(app_slug), Value::text(token_hash)});
    });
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
    return versions_of(pool_.run([&](Database& db) {
        return db.query(kNewestFirst, {Value::integer(user_id), Value::text(app_slug)});
    }));
}

}  // namespace quillory
