#include "server/store/store.hpp"

#include <stdexcept>

#include "server/store/migrations.hpp"
#include "server/store/store_rows.hpp"

namespace quillory {

namespace {

std::string key_of(const std::string& text) {
    std::string key = text;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string user_query(const char* tail) {
    return std::string("SELECT ") + kUserColumnList + " FROM users u " + tail;
}

std::vector<User> users_of(const Rows& rows) {
    std::vector<User> out;
    for (const Row& row : rows) out.push_back(user_of(row));
    return out;
}

std::optional<User> first_user(const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    return user_of(rows.front());
}

void insert_session(Database& db, const Session& s) {
    db.query(
        "INSERT INTO sessions (token_hash, user_id, device_id, device_name, created_at, "
        "last_seen, revoked) VALUES (?, ?, ?, ?, ?, ?, 0)",
        {Value::text(s.token_hash), Value::integer(s.user_id), Value::text(s.device_id),
         Value::text(s.device_name), Value::integer(s.created_at), Value::integer(s.last_seen)});
}

}  // namespace

Store::SignedIn Store::signed_in_of(const Row& row) {
    User user = user_of(row);
    Session session = session_of(row, kUserColumnCount, user.id);
    return {std::move(session), std::move(user)};
}

int Store::migrate() {
    return apply_migrations(*pool_.lease());
}
int Store::schema_version() {
    return quillory::schema_version(*pool_.lease());
}

Store::Taken Store::taken(const std::string& email, const std::string& username) {
    auto db = pool_.lease();
    if (!db->query("SELECT 1 FROM users WHERE email_key = ?", {Value::text(key_of(email))}).empty())
        return Taken::email;
    if (!db->query("SELECT 1 FROM users WHERE username_key = ?", {Value::text(key_of(username))})
             .empty())
        return Taken::username;
    return Taken::none;
}

std::optional<std::int64_t> Store::create_account(const User& user, const Session& session) {
    auto db = pool_.lease();
    WriteTransaction transaction(*db);
    const Rows clash =
        db->query("SELECT 1 FROM users WHERE email_key = ? OR username_key = ?",
                  {Value::text(key_of(user.email)), Value::text(key_of(user.username))});
    if (!clash.empty()) return std::nullopt;
    const Rows id = db->query(
        "INSERT INTO users (email, email_key, username, username_key, display_name, birthdate, "
        "password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {Value::text(user.email), Value::text(key_of(user.email)), Value::text(user.username),
         Value::text(key_of(user.username)), Value::text(user.display_name),
         Value::text(user.birthdate), Value::text(user.password_hash),
         Value::integer(user.created_at)});
    const std::int64_t user_id = to_int(id.at(0).at(0));
    db->query(
        "INSERT INTO grants (user_id, pack_slug, granted_at) SELECT ?, slug, ? FROM packs "
        "WHERE free = 1",
        {Value::integer(user_id), Value::integer(user.created_at)});
    Session first = session;
    first.user_id = user_id;
    insert_session(*db, first);
    transaction.commit();
    return user_id;
}

std::optional<User> Store::user_by_email(const std::string& email) {
    return first_user(
        pool_.lease()->query(user_query("WHERE u.email_key = ?"), {Value::text(key_of(email))}));
}

std::vector<User> Store::users() {
    return users_of(pool_.lease()->query(user_query("ORDER BY u.id"), {}));
}

void Store::set_password_hash(std::int64_t user_id, const std::string& hash) {
    pool_.lease()->query("UPDATE users SET password_hash = ? WHERE id = ?",
                         {Value::text(hash), Value::integer(user_id)});
}

void Store::delete_user(std::int64_t user_id) {
    pool_.lease()->query("DELETE FROM users WHERE id = ?", {Value::integer(user_id)});
}

void Store::add_session(const Session& session) {
    insert_session(*pool_.lease(), session);
}

std::optional<Store::SignedIn> Store::signed_in(const std::string& token_hash) {
    const Rows rows =
        pool_.lease()->query(std::string("SELECT ") + kUserColumnList + ", " + kSessionColumnList +
                                 " " + kSignedInJoin + "WHERE s.token_hash = ?",
                             {Value::text(token_hash)});
    if (rows.empty()) return std::nullopt;
    return signed_in_of(rows.front());
}

void Store::touch_session(const std::string& token_hash, std::int64_t now) {
    pool_.lease()->query("UPDATE sessions SET last_seen = ? WHERE token_hash = ?",
                         {Value::integer(now), Value::text(token_hash)});
}

void Store::revoke_session(const std::string& token_hash) {
    pool_.lease()->query("UPDATE sessions SET revoked = 1 WHERE token_hash = ?",
                         {Value::text(token_hash)});
}

int Store::revoke_sessions_of(std::int64_t user_id) {
    const Rows rows = pool_.lease()->query(
        "UPDATE sessions SET revoked = 1 WHERE user_id = ? AND revoked = 0 RETURNING 1",
        {Value::integer(user_id)});
    return static_cast<int>(rows.size());
}

void Store::ping() {
    pool_.lease()->query("SELECT MAX(version) FROM schema_migrations", {});
}

std::int64_t Store::hit(const std::string& bucket, std::int64_t window_start) {
    auto db = pool_.lease();
    const Rows rows = db->query(
        "INSERT INTO rate_hits (bucket, window_start, hits) VALUES (?, ?, 1) "
        "ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_hits.hits + 1 "
        "RETURNING hits",
        {Value::text(bucket), Value::integer(window_start)});
    db->query("DELETE FROM rate_hits WHERE window_start < ?", {Value::integer(window_start)});
    return to_int(rows.at(0).at(0));
}

std::int64_t Store::hits(const std::string& bucket, std::int64_t window_start) {
    const Rows rows =
        pool_.lease()->query("SELECT hits FROM rate_hits WHERE bucket = ? AND window_start = ?",
                             {Value::text(bucket), Value::integer(window_start)});
    return rows.empty() ? 0 : to_int(rows.front().at(0));
}

}  // namespace quillory
