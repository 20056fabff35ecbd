/*
 * Lends database connections to threads and keeps them between uses. A connection moves from an
 * idle slot into a Lease and, when the Lease ends, through give_back into a slot again. opened_
 * counts places taken, whether their connection is idle, lent or still being opened, and changes
 * only under mutex_. A thread that finds nothing idle waits on returned_ until a connection comes
 * back or a place is freed.
 */
#include "server/store/connection_pool.hpp"

#include <cstdint>
#include <stdexcept>
#include <thread>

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
    // A path is required: "sqlite:" alone is 7 characters long, fails the size test and ends in
    // the throw.
    if (url.starts_with(kSqlitePrefix) && url.size() > kSqlitePrefix.size()) return "sqlite";
    if (is_postgres_url(url)) return "postgresql";
    throw std::invalid_argument("database URL must be sqlite:PATH or postgresql://...");
}

std::unique_ptr<Database> open_database(const std::string& url) {
    if (engine_of_url(url) == "sqlite")
        return std::make_unique<SqliteDatabase>(url.substr(kSqlitePrefix.size()));
    return std::make_unique<PostgresDatabase>(url);
}

// A bad URL throws here, before any connection is tried. Capacity 0 becomes 1, because home_slot
// takes a remainder by the slot count.
ConnectionPool::ConnectionPool(std::string url, std::size_t capacity)
    : url_(std::move(url)), engine_(engine_of_url(url_)), slots_(capacity ? capacity : 1) {}

ConnectionPool::~ConnectionPool() {
    for (Slot& slot : slots_) delete slot.idle.load();
}

std::size_t ConnectionPool::home_slot() const {
    // Thread ids are addresses a stack apart; the multiplication spreads their high bits.
    const std::uint64_t id = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) % slots_.size();
}

std::unique_ptr<Database> ConnectionPool::take_idle(std::size_t home) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        std::atomic<Database*>& idle = slots_[(home + i) % slots_.size()].idle;
        // This read passes over empty slots without writing to them; the exchange below decides
        // which thread gets the connection. With 4 slots and home 3, the order is 3, 0, 1, 2.
        if (idle.load(std::memory_order_relaxed) == nullptr) continue;
        if (Database* db = idle.exchange(nullptr)) return std::unique_ptr<Database>(db);
    }
    return nullptr;
}

ConnectionPool::Lease ConnectionPool::lease() {
    const std::size_t home = home_slot();
    for (;;) {
        std::unique_ptr<Database> db = take_idle(home);
        if (!db) {
            std::unique_lock lock(mutex_);
            // Counted before looking again, so a connection given back from now on wakes this
            // thread.
            ++waiting_;
            returned_.wait(lock, [&] { return (db = take_idle(home)) || opened_ < slots_.size(); });
            --waiting_;
            if (!db) {
                ++opened_;
                lock.unlock();
                return Lease(*this, open_counted());
            }
        }
        if (!db->closed_while_idle()) return Lease(*this, std::move(db));
        db.reset();
        uncount();
    }
}

ConnectionPool::Lease ConnectionPool::lease_new() {
    const std::size_t home = home_slot();
    std::unique_ptr<Database> replaced;
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        // Free room is tried first, the reverse of lease(): an idle connection is taken only at
        // capacity, and then its place passes on with opened_ unchanged.
        returned_.wait(lock,
                       [&] { return opened_ < slots_.size() || (replaced = take_idle(home)); });
        --waiting_;
        if (!replaced) ++opened_;
    }
    replaced.reset();  // the new connection takes its place in the count
    return Lease(*this, open_counted());
}

std::unique_ptr<Database> ConnectionPool::open_counted() {
    try {
        backoff_.before_attempt();
        // Only DatabaseUnavailable counts as a failure for the backoff, while the outer handler
        // frees the place on every exception, including one from before_attempt.
        try {
            std::unique_ptr<Database> db = open_database(url_);
            backoff_.opened();
            return db;
        } catch (const DatabaseUnavailable&) {
            backoff_.failed();
            throw;
        }
    } catch (...) {
        uncount();
        throw;
    }
}

void ConnectionPool::uncount() {
    const std::lock_guard lock(mutex_);
    --opened_;
    returned_.notify_one();
}

void ConnectionPool::give_back(std::unique_ptr<Database> db) {
    if (db->broken()) {
        // Its slot opens a fresh connection for the next request that needs one.
        db.reset();
        uncount();
        return;
    }
    // Never more connections than slots, so an empty slot is always found.
    const std::size_t home = home_slot();
    for (std::size_t i = 0; db; ++i) {
        Database* expected = nullptr;
        // Once this succeeds another thread may already own the connection, so db merely lets go
        // of the pointer, and being null ends the loop.
        if (slots_[(home + i) % slots_.size()].idle.compare_exchange_strong(expected, db.get()))
            db.release();
    }
    if (waiting_.load() == 0) return;
    // A waiter holds mutex_ from raising waiting_ until it sleeps, so locking here keeps the
    // notification from falling between its last look and its sleep.
    const std::lock_guard lock(mutex_);
    returned_.notify_one();
}

}  // namespace quillory
