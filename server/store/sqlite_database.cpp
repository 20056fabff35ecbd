#include "server/store/sqlite_database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace quillory {

namespace {

// SQLite's own busy time-out sleeps up to 100 ms between tries, so with many uploads queued on
// the write lock a waiting one slept far longer than the lock was held (p99 near a second).
// Short sleeps, growing to 2 ms, keep a wait close to the time the lock is actually held; the
// tries still end after about 10 seconds.
constexpr int kMaxBusyTries = 5000;
int retry_soon(void*, int tries) {
    if (tries >= kMaxBusyTries) return 0;
    const int micros = std::min(2000, 25 << std::min(tries, 7));
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return 1;
}

// Codes that say the file could not be reached or locked now, rather than that the
// statement is wrong.
bool unavailable(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_FULL:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void throw_for(int code, const std::string& message) {
    if (unavailable(code)) throw DatabaseUnavailable(message);
    throw std::runtime_error(message);
}

// The file holds password and token hashes: created for its owner alone whatever the umask.
// SQLite gives its WAL and shared-memory files the mode of the database file.
void create_private(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;  // it exists (its mode is the operator's), or the open below says why
    ::fchmod(fd, 0600);
    ::close(fd);
}

}  // namespace

void configure_sqlite_for_threads() {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_initialize();
}

std::int64_t to_int(const std::string& cell) {
    return cell.empty() ? 0 : std::stoll(cell);
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    create_private(path);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw_for(rc, "cannot open sqlite database: " + message);
    }
    sqlite3_busy_handler(db_, retry_soon, nullptr);
    try {
        use_write_ahead_log();
        run_script("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    } catch (...) {
        sqlite3_close(db_);  // no destructor runs for a constructor that throws
        throw;
    }
}

// A new file turns to WAL under an exclusive lock for which SQLite calls no busy handler, so
// processes that open one new database together would fail at once: they try again instead,
// as long as the busy handler would have waited.
void SqliteDatabase::use_write_ahead_log() {
    for (int tries = 0;; ++tries) {
        try {
            run_script("PRAGMA journal_mode=WAL;");
            return;
        } catch (const DatabaseUnavailable&) {
            if (!retry_soon(nullptr, tries)) throw;
        }
    }
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void SqliteDatabase::fail(const char* what) const {
    throw_for(sqlite3_extended_errcode(db_), std::string(what) + ": " + sqlite3_errmsg(db_));
}

sqlite3_stmt* SqliteDatabase::prepared(std::string_view sql) {
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    const std::string key(sql);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &statement, nullptr) !=
        SQLITE_OK)
        fail("prepare");
    statements_.emplace(key, statement);
    return statement;
}

void SqliteDatabase::bind(sqlite3_stmt* statement, const std::vector<Value>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value& p = params[i];
        const int index = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        switch (p.kind) {
            case Value::Kind::text:
                rc = sqlite3_bind_text(statement, index, p.bytes.data(),
                                       static_cast<int>(p.bytes.size()), SQLITE_TRANSIENT);
                break;
            case Value::Kind::integer:
                rc = sqlite3_bind_int64(statement, index, p.number);
                break;
            case Value::Kind::blob:
                rc = sqlite3_bind_blob64(statement, index, p.bytes.data(), p.bytes.size(),
                                         SQLITE_TRANSIENT);
                break;
        }
        if (rc != SQLITE_OK) fail("bind");
    }
}

// Integers are written here rather than by SQLite, which would allocate their text.
void SqliteDatabase::read_row(sqlite3_stmt* statement) {
    row_.resize(static_cast<std::size_t>(sqlite3_column_count(statement)));
    for (std::size_t c = 0; c < row_.size(); ++c) {
        const int column = static_cast<int>(c);
        std::string& cell = row_[c];
        switch (sqlite3_column_type(statement, column)) {
            case SQLITE_NULL:
                cell.clear();
                break;
            case SQLITE_INTEGER: {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits,
                                               sqlite3_column_int64(statement, column));
                cell.assign(digits, end.ptr);
                break;
            }
            default: {
                const void* data = sqlite3_column_blob(statement, column);
                const int size = sqlite3_column_bytes(statement, column);
                if (data)
                    cell.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
                else
                    cell.clear();
            }
        }
    }
}

void SqliteDatabase::query_each(std::string_view sql, const std::vector<Value>& params,
                                const RowVisitor& visit) {
    sqlite3_stmt* statement = prepared(sql);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    bind(statement, params);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(statement);
            throw_for(rc, std::string("step: ") + sqlite3_errmsg(db_));
        }
        read_row(statement);
        try {
            visit(row_);
        } catch (...) {
            sqlite3_reset(statement);
            throw;
        }
    }
    sqlite3_reset(statement);
}

Rows SqliteDatabase::query(std::string_view sql, const std::vector<Value>& params) {
    Rows rows;
    query_each(sql, params, [&](const Row& row) { rows.push_back(row); });
    return rows;
}

// Incremental blob I/O: only the pages that hold the slice are read.
std::optional<std::string> SqliteDatabase::blob_slice(const BlobCell& cell, std::int64_t offset,
                                                      std::size_t length) {
    const std::string sql =
        "SELECT rowid FROM " + std::string(cell.table) + " WHERE " + std::string(cell.where);
    std::optional<std::int64_t> rowid;
    query_each(sql, cell.params, [&](const Row& row) { rowid = to_int(row.at(0)); });
    if (!rowid) return std::nullopt;
    const std::string table(cell.table);
    const std::string column(cell.column);
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", table.c_str(), column.c_str(), *rowid, 0, &blob) !=
        SQLITE_OK) {
        sqlite3_blob_close(blob);
        fail("blob open");
    }
    const std::int64_t size = sqlite3_blob_bytes(blob);
    const std::int64_t wanted = std::min<std::int64_t>(static_cast<std::int64_t>(length),
                                                       std::max<std::int64_t>(0, size - offset));
    std::string bytes(static_cast<std::size_t>(wanted), '\0');
    const int rc = wanted > 0 ? sqlite3_blob_read(blob, bytes.data(), static_cast<int>(wanted),
                                                  static_cast<int>(offset))
                              : SQLITE_OK;
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK) fail("blob read");
    return bytes;
}

void SqliteDatabase::run_script(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw_for(rc, "sqlite: " + message);
    }
}

void SqliteDatabase::begin_write() {
    run_script("BEGIN IMMEDIATE");
}
void SqliteDatabase::commit() {
    run_script("COMMIT");
}
void SqliteDatabase::rollback() {
    run_script("ROLLBACK");
}

}  // namespace quillory
