#pragma once

#include <memory>
#include <string>

#include "server/store/database.hpp"

namespace quillory {

// PostgreSQL through libpqxx. Statements run on one open non-transaction so that
// begin_write/commit can span several of them; each is prepared once per connection.
class PostgresDatabase final : public Database {
  public:
    explicit PostgresDatabase(const std::string& url);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    Rows query(std::string_view sql, const std::vector<Value>& params) override;
    void run_script(std::string_view sql) override;
    void begin_write() override;
    void commit() override;
    void rollback() override;
    void lock_schema() override;
    std::string_view row_lock() const override { return " FOR UPDATE"; }
    std::string_view engine() const override { return "postgresql"; }
    bool broken() const override;
    bool closed_while_idle() const override;
    std::uint64_t writes_sent() const override { return writes_sent_; }

    // SQLite spelling of a statement or script in PostgreSQL's.
    static std::string translate(std::string_view sql);

  private:
    struct Link;         // libpqxx's connection, its open non-transaction and prepared statements
    bool lost_ = false;  // before link_: its opening may set it
    std::unique_ptr<Link> link_;
    std::uint64_t writes_sent_ = 0;
};

}  // namespace quillory
