#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/store/database.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quillory {

// Turns off SQLite's global allocation statistics, whose lock every allocation of every
// connection would otherwise take. Call once, before any connection opens.
void configure_sqlite_for_threads();

// Embedded engine: one file, WAL journal, busy time-out, foreign keys on.
class SqliteDatabase final : public Database {
  public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    Rows query(std::string_view sql, const std::vector<Value>& params) override;
    void query_each(std::string_view sql, const std::vector<Value>& params,
                    const RowVisitor& visit) override;
    std::optional<std::string> blob_slice(const BlobCell& cell, std::int64_t offset,
                                          std::size_t length) override;
    void run_script(std::string_view sql) override;
    void begin_write() override;
    void commit() override;
    void rollback() override;
    void lock_schema() override {}
    std::string_view row_lock() const override { return ""; }
    std::string_view row_lock_skipping_held() const override { return ""; }
    std::string_view engine() const override { return "sqlite"; }

  private:
    sqlite3_stmt* prepared(std::string_view sql);
    [[noreturn]] void fail(const char* what) const;
    void use_write_ahead_log();
    void bind(sqlite3_stmt* statement, const std::vector<Value>& params);
    void read_row(sqlite3_stmt* statement);

    sqlite3* db_ = nullptr;
    // Looked up by the statement's text without copying it on every query.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
    Row row_;  // the current row's cells, their storage kept for the next rows
};

}  // namespace quillory
