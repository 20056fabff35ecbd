#include "server/store/migrations.hpp"

#include <array>
#include <ctime>

namespace quillory {

namespace {

struct Migration {
    int version;
    const char* script;
};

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
};

}  // namespace

int schema_version(Database& db) {
    const Rows rows = db.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    return static_cast<int>(to_int(rows.at(0).at(0)));
}

int apply_migrations(Database& db) {
    db.run_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
        "applied_at INTEGER NOT NULL)");
    WriteTransaction transaction(db);
    if (db.engine() == "postgresql")
        db.run_script("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
    const int current = schema_version(db);
    int applied = 0;
    for (const Migration& step : kMigrations) {
        if (step.version <= current) continue;
        db.run_script(step.script);
        db.query("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)",
                 {Value::integer(step.version), Value::integer(std::time(nullptr))});
        ++applied;
    }
    transaction.commit();
    return applied;
}

}  // namespace quillory
