/*
 * Runs the account, session and rate-limit statements, each call borrowing a connection from the
 * pool through a callback and turning text rows into records. Methods whose writes must stand or
 * fall together hold a WriteTransaction and have to reach commit. Accounts are matched by
 * fold_key, and legacy_key only decides between accounts that share a folded key. Counts of
 * changed rows come from RETURNING, because query hands back nothing but rows.
 */
#include "server/store/store.hpp"

#include <stdexcept>

#include "server/store/identifier_key.hpp"
#include "server/store/store_rows.hpp"

namespace quillory {

namespace {

// The tail can use the alias u. The select list is the shared one because user_of reads the cells
// by position.
std::string user_query(const char* tail) {
    return std::string("SELECT ") + kUserColumnList + " FROM users u " + tail;
}

std::vector<User> users_of(const Rows& rows) {
    std::vector<User> out;
    for (const Row& row : rows) out.push_back(user_of(row));
    return out;
}

// Takes the caller's connection so that it can join an open transaction, as in create_account, or
// run alone, as in add_session. The row starts unrevoked whatever s.revoked says.
void insert_session(Database& db, const Session& s) {
    db.query(
        "INSERT INTO sessions (token_hash, user_id, device_id, device_name, created_at, "
        "last_seen, revoked) VALUES (?, ?, ?, ?, ?, ?, 0)",
        {Value::text(s.token_hash), Value::integer(s.user_id), Value::text(s.device_id),
         Value::text(s.device_name), Value::integer(s.created_at), Value::integer(s.last_seen)});
}

}  // namespace

// Expects the user's columns first and the session's from kUserColumnCount on, the order signed_in
// selects them in. The session's user_id is taken from the user just read.
Store::SignedIn Store::signed_in_of(const Row& row) {
    User user = user_of(row);
    Session session = session_of(row, kUserColumnCount, user.id);
    return {std::move(session), std::move(user)};
}

int Store::migrate(int up_to) {
    return pool_.run([&](Database& db) { return apply_migrations(db, up_to); });
}
int Store::schema_version() {
    return pool_.run([](Database& db) { return quillory::schema_version(db); });
}

// The e-mail is checked first, so when both are in use the answer is email. Nothing is reserved:
// another sign-up may take the name afterwards, which is why create_account checks again.
Store::Taken Store::taken(const std::string& email, const std::string& username) {
    return pool_.run([&](Database& db) -> Taken {
        if (!db.query("SELECT 1 FROM users WHERE email_fold = ?", {Value::text(fold_key(email))})
                 .empty())
            return Taken::email;
        if (!db.query("SELECT 1 FROM users WHERE username_fold = ?",
                      {Value::text(fold_key(username))})
                 .empty())
            return Taken::username;
        return Taken::none;
    });
}

std::optional<std::int64_t> Store::create_account(const User& user, const Session& session) {
    return pool_.run([&](Database& db) -> std::optional<std::int64_t> {
        WriteTransaction transaction(db);
        const std::string email_fold = fold_key(user.email);
        const std::string username_fold = fold_key(user.username);
        const Rows clash = db.query("SELECT 1 FROM users WHERE email_fold = ? OR username_fold = ?",
                                    {Value::text(email_fold), Value::text(username_fold)});
        // Nothing has been written yet at this point, so leaving without a commit loses nothing.
        if (!clash.empty()) return std::nullopt;
        const Rows id = db.query(
            "INSERT INTO users (email, email_key, email_fold, username, username_key, "
            "username_fold, display_name, birthdate, password_hash, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            {Value::text(user.email), Value::text(legacy_key(user.email)), Value::text(email_fold),
             Value::text(user.username), Value::text(legacy_key(user.username)),
             Value::text(username_fold), Value::text(user.display_name),
             Value::text(user.birthdate), Value::text(user.password_hash),
             Value::integer(user.created_at)});
        const std::int64_t user_id = to_int(id.at(0).at(0));
        // One statement grants every free pack; when there is none it inserts no row and the
        // sign-up still succeeds.
        db.query(
            "INSERT INTO grants (user_id, pack_slug, granted_at) SELECT ?, slug, ? FROM packs "
            "WHERE free = 1",
            {Value::integer(user_id), Value::integer(user.created_at)});
        // The caller can't know the new id, so a copy of the session gets it and the user_id
        // passed in is ignored.
        Session first = session;
        first.user_id = user_id;
        insert_session(db, first);
        transaction.commit();
        return user_id;
    });
}

std::optional<User> Store::user_by_email(const std::string& email) {
    const std::vector<User> holders = users_of(pool_.run([&](Database& db) {
        return db.query(user_query("WHERE u.email_fold = ? ORDER BY u.email_fold_rank"),
                        {Value::text(fold_key(email))});
    }));
    // A lone holder of the folded key is returned without comparing its legacy key.
    if (holders.size() == 1) return holders.front();
    // With two or more holders, the first in rank order whose legacy key equals that of the given
    // e-mail wins. No holder at all also ends in nullopt.
    for (const User& holder : holders)
        if (legacy_key(holder.email) == legacy_key(email)) return holder;
    return std::nullopt;
}

std::vector<User> Store::users() {
    return users_of(
        pool_.run([&](Database& db) { return db.query(user_query("ORDER BY u.id"), {}); }));
}

// Leaves sessions as they are, unlike replace_password. An unknown id changes no row and raises no
// error.
void Store::set_password_hash(std::int64_t user_id, const std::string& hash) {
    pool_.run([&](Database& db) {
        return db.query("UPDATE users SET password_hash = ? WHERE id = ?",
                        {Value::text(hash), Value::integer(user_id)});
    });
}

int Store::replace_password(std::int64_t user_id, const std::string& hash,
                            const std::string& keep_token_hash) {
    return pool_.run([&](Database& db) -> int {
        WriteTransaction transaction(db);
        db.query("UPDATE users SET password_hash = ? WHERE id = ?",
                 {Value::text(hash), Value::integer(user_id)});
        // Sessions revoked earlier are left out so that they don't count: with three live
        // sessions, one of them kept, and two already revoked, the result is 2.
        const Rows ended = db.query(
            "UPDATE sessions SET revoked = 1 WHERE user_id = ? AND revoked = 0 AND token_hash <> ? "
            "RETURNING 1",
            {Value::integer(user_id), Value::text(keep_token_hash)});
        transaction.commit();
        return static_cast<int>(ended.size());
    });
}

std::vector<Store::IdentifierClash> Store::identifier_clashes() {
    return pool_.run([&](Database& db) -> std::vector<IdentifierClash> {
        std::vector<IdentifierClash> clashes;
        // Column names can't be bound as parameters, so they are built from these two literals and
        // never from a caller's text.
        for (const std::string kind : {"email", "username"}) {
            const std::string key = kind + "_fold";
            // The inner query picks the keys that have a rank above 0; the outer one then fetches
            // every holder of such a key, whatever its own rank.
            const Rows rows =
                db.query("SELECT u." + key + ", " + kUserColumnList + " FROM users u WHERE u." +
                             key + " IN (SELECT " + key + " FROM users WHERE " + key +
                             "_rank > 0) ORDER BY u." + key + ", u." + key + "_rank",
                         {});
            for (const Row& row : rows) {
                // Rows arrive sorted by key, so a change of key starts a new group: a, a, b, b
                // gives two groups of two. Comparing kind keeps a username apart from an equal
                // e-mail key.
                if (clashes.empty() || clashes.back().kind != kind || clashes.back().key != row[0])
                    clashes.push_back({kind, row[0], {}});
                // Cell 0 is the shared key, so the user's columns start at 1.
                clashes.back().users.push_back(user_of(row, 1));
            }
        }
        return clashes;
    });
}

void Store::delete_user(std::int64_t user_id) {
    pool_.run([&](Database& db) {
        return db.query("DELETE FROM users WHERE id = ?", {Value::integer(user_id)});
    });
}

void Store::add_session(const Session& session) {
    pool_.run([&](Database& db) { insert_session(db, session); });
}

std::optional<Store::SignedIn> Store::signed_in(const std::string& token_hash) {
    const Rows rows = pool_.run([&](Database& db) {
        return db.query(std::string("SELECT ") + kUserColumnList + ", " + kSessionColumnList + " " +
                            kSignedInJoin + "WHERE s.token_hash = ?",
                        {Value::text(token_hash)});
    });
    if (rows.empty()) return std::nullopt;
    return signed_in_of(rows.front());
}

// Stores now without comparing it to the old value, so a call with an earlier time moves last_seen
// back.
void Store::touch_session(const std::string& token_hash, std::int64_t now) {
    pool_.run([&](Database& db) {
        return db.query("UPDATE sessions SET last_seen = ? WHERE token_hash = ?",
                        {Value::integer(now), Value::text(token_hash)});
    });
}

// Marks the row and keeps it; repeating the call changes nothing more.
void Store::revoke_session(const std::string& token_hash) {
    pool_.run([&](Database& db) {
        return db.query("UPDATE sessions SET revoked = 1 WHERE token_hash = ?",
                        {Value::text(token_hash)});
    });
}

// Counts only sessions that were still live, so a second call in a row returns 0 unless a new
// session was added between.
int Store::revoke_sessions_of(std::int64_t user_id) {
    const Rows rows = pool_.run([&](Database& db) {
        return db.query(
            "UPDATE sessions SET revoked = 1 WHERE user_id = ? AND revoked = 0 RETURNING 1",
            {Value::integer(user_id)});
    });
    return static_cast<int>(rows.size());
}

// Reading a table proves more than an open connection would: it also fails if schema_migrations is
// missing. MAX yields a row even when the table is empty.
void Store::ping() {
    pool_.run(
        [&](Database& db) { return db.query("SELECT MAX(version) FROM schema_migrations", {}); });
}

// The insert and the increment are one statement, so simultaneous hits on a bucket are all
// counted: three calls in one window return 1, 2 and 3.
std::int64_t Store::hit(const std::string& bucket, std::int64_t window_start) {
    return pool_.run([&](Database& db) -> std::int64_t {
        const Rows rows = db.query(
            "INSERT INTO rate_hits (bucket, window_start, hits) VALUES (?, ?, 1) "
            "ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_hits.hits + 1 "
            "RETURNING hits",
            {Value::text(bucket), Value::integer(window_start)});
        // Clears earlier windows of every bucket, not just this one. With window_start 120, rows
        // from 60 go, while the row just counted at 120 stays.
        db.query("DELETE FROM rate_hits WHERE window_start < ?", {Value::integer(window_start)});
        return to_int(rows.at(0).at(0));
    });
}

}  // namespace quillory
