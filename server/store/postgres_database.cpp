#include "server/store/postgres_database.hpp"

#include <poll.h>
#include <sodium.h>

#include <pqxx/pqxx>
#include <unordered_map>

namespace quillory {

namespace {

constexpr pqxx::oid kByteaOid = 17;

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string as_parameter(const Value& value) {
    switch (value.kind) {
        case Value::Kind::integer:
            return std::to_string(value.number);
        case Value::Kind::blob: {
            std::string hex(value.bytes.size() * 2 + 1, '\0');
            sodium_bin2hex(hex.data(), hex.size(),
                           reinterpret_cast<const unsigned char*>(value.bytes.data()),
                           value.bytes.size());
            hex.pop_back();
            return "\\x" + hex;
        }
        case Value::Kind::text:
            break;
    }
    return value.bytes;
}

// SQLSTATE classes and codes of a server that is gone, going or not there yet.
bool server_unreachable(const pqxx::sql_error& e) {
    const std::string& state = e.sqlstate();
    return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03" ||
           state == "53300";
}

// Runs `action`; a server out of reach throws DatabaseUnavailable and sets `lost`. libpqxx
// would quietly reconnect a lost connection on its next use, without the statements prepared
// on it, so it must not get one.
template <typename Action>
auto reaching_server(bool& lost, Action&& action) -> decltype(action()) {
    try {
        return action();
    } catch (const pqxx::broken_connection& e) {
        lost = true;
        throw DatabaseUnavailable(std::string("postgresql: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        if (!server_unreachable(e)) throw;
        lost = true;
        throw DatabaseUnavailable(std::string("postgresql: ") + e.what());
    }
}

bool may_write(std::string_view sql) {
    return !sql.starts_with("SELECT ");
}

}  // namespace

struct PostgresDatabase::Link {
    explicit Link(const std::string& url) : connection(url), work(connection) {}
    // The name of the statement prepared for `sql`, preparing it on first use.
    const std::string& prepared(std::string_view sql) {
        const std::string key(sql);
        auto found = statements.find(key);
        if (found == statements.end()) {
            const std::string name = "q" + std::to_string(statements.size());
            connection.prepare(name, translate(sql));
            found = statements.emplace(key, name).first;
        }
        return found->second;
    }
    pqxx::connection connection;
    pqxx::nontransaction work;
    std::unordered_map<std::string, std::string> statements;
};

PostgresDatabase::PostgresDatabase(const std::string& url)
    : link_(reaching_server(lost_, [&] { return std::make_unique<Link>(url); })) {}

PostgresDatabase::~PostgresDatabase() = default;

std::string PostgresDatabase::translate(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int placeholder = 0;
    for (const char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++placeholder);
        else
            out += c;
    }
    replace_all(out, "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY");
    replace_all(out, "INTEGER", "BIGINT");
    replace_all(out, "BLOB", "BYTEA");
    return out;
}

Rows PostgresDatabase::query(std::string_view sql, const std::vector<Value>& params) {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const Value& p : params) texts.push_back(as_parameter(p));
    if (may_write(sql)) ++writes_sent_;
    const pqxx::result result = reaching_server(lost_, [&] {
        return link_->work.exec_prepared(link_->prepared(sql),
                                         pqxx::prepare::make_dynamic_params(texts));
    });
    Rows rows;
    rows.reserve(result.size());
    for (const auto& record : result) {
        Row row;
        row.reserve(record.size());
        for (const auto& field : record) {
            if (field.is_null())
                row.emplace_back();
            else if (field.type() == kByteaOid)
                row.push_back(pqxx::binarystring(field).str());
            else
                row.emplace_back(field.c_str(), field.size());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void PostgresDatabase::run_script(std::string_view sql) {
    if (may_write(sql)) ++writes_sent_;
    reaching_server(lost_, [&] { link_->work.exec(translate(sql)); });
}
void PostgresDatabase::begin_write() {
    run_script("BEGIN");
}
void PostgresDatabase::commit() {
    run_script("COMMIT");
}
void PostgresDatabase::rollback() {
    run_script("ROLLBACK");
}
bool PostgresDatabase::broken() const {
    return lost_ || !link_->connection.is_open();
}
// An idle connection has nothing to read: the server's farewell (an error before it ends the
// backend) or the close itself is all that can make its socket readable.
bool PostgresDatabase::closed_while_idle() const {
    pollfd socket{link_->connection.sock(), POLLIN, 0};
    return socket.fd < 0 || poll(&socket, 1, 0) != 0;
}
// A transaction-level advisory lock: even CREATE TABLE IF NOT EXISTS races on the catalogue
// when two processes run it at once, and the lock ends with the transaction however it ends.
void PostgresDatabase::lock_schema() {
    constexpr long long kSchemaLock = 0x71756c6c6f7279;  // "quillory"
    reaching_server(lost_, [&] {
        link_->work.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLock) + ")");
    });
}

}  // namespace quillory
