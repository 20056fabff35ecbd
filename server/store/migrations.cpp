#include "server/store/migrations.hpp"

#include <array>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>

#include "server/store/identifier_key.hpp"

namespace quillory {

namespace {

// A step's script, then its data change in code (what SQL cannot compute), then a second
// script that may rely on that data.
struct Migration {
    int version;
    const char* script;
    void (*fill)(Database&) = nullptr;
    const char* after = "";
};

// Folded keys for the accounts made before folding. Accounts whose keys now collide keep
// their rows and their sign-in (see Store::user_by_email): the oldest holds rank 0, each
// later one the next rank, so the unique index still holds and refuses every new clash.
void fill_folded_keys(Database& db) {
    std::map<std::string, std::int64_t> email_holders, username_holders;
    for (const Row& row : db.query("SELECT id, email, username FROM users ORDER BY id", {})) {
        const std::string email = fold_key(row[1]);
        const std::string username = fold_key(row[2]);
        db.query(
            "UPDATE users SET email_fold = ?, email_fold_rank = ?, username_fold = ?, "
            "username_fold_rank = ? WHERE id = ?",
            {Value::text(email), Value::integer(email_holders[email]++), Value::text(username),
             Value::integer(username_holders[username]++), Value::integer(to_int(row[0]))});
    }
}

// Written in SQLite's spelling; the PostgreSQL engine translates the types. Never edit a
// step that has shipped: add a new one.
constexpr std::array kMigrations = {
    Migration{1, R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL,
  username_key TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  birthdate TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  device_name TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0);
CREATE INDEX sessions_by_user ON sessions(user_id);
CREATE TABLE packs (
  slug TEXT PRIMARY KEY,
  app_slug TEXT NOT NULL,
  title TEXT NOT NULL,
  min_age INTEGER NOT NULL,
  free INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  size INTEGER NOT NULL,
  archive BLOB NOT NULL,
  created_at INTEGER NOT NULL);
CREATE INDEX packs_by_app ON packs(app_slug);
CREATE TABLE grants (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  pack_slug TEXT NOT NULL REFERENCES packs(slug) ON DELETE CASCADE,
  granted_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, pack_slug));
CREATE TABLE saves (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  app_slug TEXT NOT NULL,
  version INTEGER NOT NULL,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, app_slug, version));
CREATE TABLE rate_hits (
  bucket TEXT NOT NULL,
  window_start INTEGER NOT NULL,
  hits INTEGER NOT NULL,
  PRIMARY KEY (bucket, window_start));
CREATE INDEX rate_hits_by_window ON rate_hits(window_start);
)sql"},
    Migration{2,
              R"sql(
ALTER TABLE users ADD COLUMN email_fold TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN email_fold_rank INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN username_fold TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN username_fold_rank INTEGER NOT NULL DEFAULT 0;
)sql",
              &fill_folded_keys, R"sql(
CREATE UNIQUE INDEX users_by_email_fold ON users(email_fold, email_fold_rank);
CREATE UNIQUE INDEX users_by_username_fold ON users(username_fold, username_fold_rank);
)sql"},
    Migration{3, R"sql(
CREATE TABLE auth_throttle (
  bucket TEXT PRIMARY KEY,
  attempts INTEGER NOT NULL,
  last_attempt INTEGER NOT NULL);
CREATE INDEX auth_throttle_by_time ON auth_throttle(last_attempt);
)sql"},
};

}  // namespace

int schema_version(Database& db) {
    const Rows rows = db.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    return static_cast<int>(to_int(rows.at(0).at(0)));
}

int latest_schema_version() {
    return kMigrations.back().version;
}

// One transaction for the whole run, under the schema lock from its first statement: any
// number of processes may start at once on an empty or older database, and each step is
// applied once, entirely or not at all.
int apply_migrations(Database& db, int up_to) {
    WriteTransaction transaction(db);
    db.lock_schema();
    db.run_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
        "applied_at INTEGER NOT NULL)");
    const int current = schema_version(db);
    // A newer build has changed the schema under this one: its own statements may no longer
    // fit it (keys the newer one fills and relies on, say), so it serves nothing.
    if (current > latest_schema_version())
        throw std::runtime_error("the database's schema is version " + std::to_string(current) +
                                 ", newer than this build's " +
                                 std::to_string(latest_schema_version()) +
                                 ": run the build that made it");
    int applied = 0;
    for (const Migration& step : kMigrations) {
        if (step.version <= current || step.version > up_to) continue;
        db.run_script(step.script);
        if (step.fill) step.fill(db);
        if (*step.after != '\0') db.run_script(step.after);
        db.query("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)",
                 {Value::integer(step.version), Value::integer(std::time(nullptr))});
        ++applied;
    }
    transaction.commit();
    return applied;
}

}  // namespace quillory
