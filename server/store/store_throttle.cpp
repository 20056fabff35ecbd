#include <algorithm>

#include "server/store/store.hpp"

namespace quillory {

Store::CountedAttempt Store::count_attempt(std::vector<std::string> buckets, std::int64_t now,
                                           std::int64_t forget_before,
                                           const BlockRule& blocked_until) {
    // Rows are locked in name order, so two attempts that share buckets never wait on each
    // other in a circle.
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    return pool_.run([&](Database& db) -> CountedAttempt {
        WriteTransaction transaction(db);
        std::vector<AttemptCount> counts;
        CountedAttempt counted;
        for (const std::string& bucket : buckets) {
            // An upsert rather than a select: it locks the row and returns it even when another
            // attempt deletes it as stale meanwhile.
            const Rows rows = db.query(
                "INSERT INTO auth_throttle (bucket, attempts, last_attempt) VALUES (?, 0, ?) "
                "ON CONFLICT (bucket) DO UPDATE SET attempts = auth_throttle.attempts "
                "RETURNING attempts, last_attempt",
                {Value::text(bucket), Value::integer(now)});
            AttemptCount count{to_int(rows.at(0).at(0)), to_int(rows.at(0).at(1))};
            if (count.last_attempt < forget_before) count = {0, now};
            const std::int64_t until = blocked_until(count);
            if (until > now) counted.blocked_until = std::max(counted.blocked_until, until);
            counts.push_back(count);
            counted.before[bucket] = count;
        }
        if (counted.blocked_until > 0) return counted;  // rolls back: nothing counted
        for (std::size_t i = 0; i < buckets.size(); ++i)
            db.query("UPDATE auth_throttle SET attempts = ?, last_attempt = ? WHERE bucket = ?",
                     {Value::integer(counts[i].attempts + 1), Value::integer(now),
                      Value::text(buckets[i])});
        transaction.commit();
        // Stale rows are cleared after the commit, and only those no attempt holds: a cleanup
        // that waited for another attempt's rows while holding its own could wait in a circle.
        db.query(
            "DELETE FROM auth_throttle WHERE bucket IN (SELECT bucket FROM auth_throttle "
            "WHERE last_attempt < ?" +
                std::string(db.row_lock_skipping_held()) + ")",
            {Value::integer(forget_before)});
        return counted;
    });
}

void Store::forget_attempts(const std::string& bucket) {
    pool_.run([&](Database& db) {
        return db.query("DELETE FROM auth_throttle WHERE bucket = ?", {Value::text(bucket)});
    });
}

void Store::take_back_attempt(const std::string& bucket, const AttemptCount& before,
                              std::int64_t counted_at) {
    pool_.run([&](Database& db) {
        return db.query(
            "UPDATE auth_throttle SET attempts = attempts - 1, "
            "last_attempt = CASE WHEN last_attempt = ? THEN ? ELSE last_attempt END "
            "WHERE bucket = ? AND attempts > 0",
            {Value::integer(counted_at), Value::integer(before.last_attempt), Value::text(bucket)});
    });
}

}  // namespace quillory
