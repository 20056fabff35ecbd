#include "server/store/connection_pool.hpp"

#include <stdexcept>

#include "server/store/postgres_database.hpp"
#include "server/store/sqlite_database.hpp"

namespace quillory {

namespace {
constexpr std::string_view kSqlitePrefix = "sqlite:";

bool is_postgres_url(const std::string& url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}
}  // namespace

std::string engine_of_url(const std::string& url) {
    if (url.starts_with(kSqlitePrefix) && url.size() > kSqlitePrefix.size()) return "sqlite";
    if (is_postgres_url(url)) return "postgresql";
    throw std::invalid_argument("database URL must be sqlite:PATH or postgresql://...");
}

std::unique_ptr<Database> open_database(const std::string& url) {
    if (engine_of_url(url) == "sqlite")
        return std::make_unique<SqliteDatabase>(url.substr(kSqlitePrefix.size()));
    return std::make_unique<PostgresDatabase>(url);
}

ConnectionPool::ConnectionPool(std::string url, std::size_t capacity)
    : url_(std::move(url)), engine_(engine_of_url(url_)), capacity_(capacity ? capacity : 1) {}

ConnectionPool::Lease ConnectionPool::lease() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [&] { return !idle_.empty() || opened_ < capacity_; });
    if (!idle_.empty()) {
        std::unique_ptr<Database> db = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(db));
    }
    ++opened_;
    lock.unlock();
    try {
        return Lease(*this, open_database(url_));
    } catch (...) {
        const std::lock_guard relock(mutex_);
        --opened_;
        returned_.notify_one();
        throw;
    }
}

void ConnectionPool::give_back(std::unique_ptr<Database> db) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
    returned_.notify_one();
}

}  // namespace quillory
