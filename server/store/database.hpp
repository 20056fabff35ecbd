#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// One bound parameter. Statements never carry values in their text.
struct Value {
    enum class Kind { text, integer, blob };
    Kind kind = Kind::text;
    std::string bytes;  // text or blob content
    std::int64_t number = 0;

    static Value text(std::string s) { return {Kind::text, std::move(s), 0}; }
    static Value integer(std::int64_t n) { return {Kind::integer, {}, n}; }
    static Value blob(std::string b) { return {Kind::blob, std::move(b), 0}; }
};

// A result cell as bytes (numbers in decimal, NULL as empty).
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

std::int64_t to_int(const std::string& cell);

// The database cannot be reached or is too busy to answer now (connection refused or lost,
// server shutting down, file locked past the busy time-out): the request may succeed when
// tried again, so the service answers 503 rather than 500.
class DatabaseUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One connection to one engine. Statements use "?" placeholders and SQLite-style types;
// each engine translates them to its own dialect. Errors throw std::runtime_error, and
// DatabaseUnavailable when the engine cannot be reached.
class Database {
  public:
    virtual ~Database() = default;
    virtual Rows query(std::string_view sql, const std::vector<Value>& params) = 0;
    // Hands each result row to `visit`. The row lives only for the call, so an engine may keep
    // its cells' storage from row to row and query to query instead of allocating them anew.
    using RowVisitor = std::function<void(const Row&)>;
    virtual void query_each(std::string_view sql, const std::vector<Value>& params,
                            const RowVisitor& visit) {
        for (const Row& row : query(sql, params)) visit(row);
    }
    // Bytes [offset, offset + length) of one BLOB cell, read without the rest of it, so that
    // a large value can be streamed; nullopt when no row matches. `table`, `column` and
    // `where` are the program's own text, never a client's.
    struct BlobCell {
        std::string_view table;
        std::string_view column;
        std::string_view where;  // selects one row, with "?" parameters
        std::vector<Value> params;
    };
    virtual std::optional<std::string> blob_slice(const BlobCell& cell, std::int64_t offset,
                                                  std::size_t length);
    // Runs several statements without parameters (migrations).
    virtual void run_script(std::string_view sql) = 0;
    // A transaction that will write: SQLite takes the write lock at once so that two
    // writers never deadlock on the upgrade from a read lock.
    virtual void begin_write() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Inside a write transaction: waits until no other process changes the schema, and keeps
    // them waiting until this transaction ends. SQLite's write lock already does.
    virtual void lock_schema() = 0;
    // " FOR UPDATE" where the engine locks selected rows; SQLite's write lock covers it.
    virtual std::string_view row_lock() const = 0;
    virtual std::string_view engine() const = 0;
    // A connection that lost its server is closed rather than given to the next request.
    virtual bool broken() const { return false; }
    // Checked before an idle connection is lent: its server closed it (or said it would) while
    // it waited, so the request it would have failed goes to a new connection instead.
    virtual bool closed_while_idle() const { return false; }
    // Statements sent so far that may have changed the database (anything but a SELECT): once
    // one has gone, a lost connection leaves unknown whether it was committed.
    virtual std::uint64_t writes_sent() const { return 0; }
};

// Commits when asked, rolls back otherwise.
class WriteTransaction {
  public:
    explicit WriteTransaction(Database& db) : db_(db) { db_.begin_write(); }
    ~WriteTransaction() {
        if (!done_) {
            try {
                db_.rollback();
            } catch (...) {  // the connection is gone; nothing to undo
            }
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        db_.commit();
        done_ = true;
    }

  private:
    Database& db_;
    bool done_ = false;
};

}  // namespace quillory
