#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "server/store/database.hpp"
#include "server/store/reconnect_backoff.hpp"

namespace quillory {

// Opens a connection for a URL "sqlite:PATH" or "postgresql://...". Throws on a bad URL.
std::unique_ptr<Database> open_database(const std::string& url);
std::string engine_of_url(const std::string& url);

// Connections shared by the request threads; each request leases one for its duration.
// Idle connections wait in slots that a thread takes and returns with one atomic exchange,
// trying the slot its thread id picks first, so request threads do not queue on one mutex
// twice a request; the mutex only guards opening connections and waiting for one.
// A connection whose server went away is never lent again: one found closed while idle is
// dropped before it is lent, one lost under a request is dropped when given back.
class ConnectionPool {
  public:
    ConnectionPool(std::string url, std::size_t capacity);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Database> db)
            : pool_(&pool), db_(std::move(db)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (db_) pool_->give_back(std::move(db_));
        }
        Database& operator*() const { return *db_; }
        Database* operator->() const { return db_.get(); }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Database> db_;
    };

    Lease lease();
    // A connection opened for the caller, in the place of an idle one when all are open.
    Lease lease_new();

    // work(db) on a leased connection. When the connection is lost under it before it sent
    // anything that may have changed the database, it runs once more on a new connection:
    // a server that restarts or ends its backends then fails only writes caught in flight.
    template <typename Work>
    std::invoke_result_t<Work&, Database&> run(Work&& work) {
        {
            const Lease db = lease();
            const std::uint64_t writes = db->writes_sent();
            try {
                return work(*db);
            } catch (const DatabaseUnavailable&) {
                if (!db->broken() || db->writes_sent() != writes) throw;
            }
        }
        return work(*lease_new());
    }

    const std::string& engine() const { return engine_; }

  private:
    void give_back(std::unique_ptr<Database> db);
    std::size_t home_slot() const;
    std::unique_ptr<Database> take_idle(std::size_t home);
    // Opens the connection of a place already counted in opened_, which it frees on failure.
    std::unique_ptr<Database> open_counted();
    void uncount();

    struct alignas(64) Slot {  // one cache line each: threads on their own slots share none
        std::atomic<Database*> idle{nullptr};
    };

    std::string url_;
    std::string engine_;
    std::vector<Slot> slots_;  // as many as connections may be opened
    std::size_t opened_ = 0;
    std::atomic<std::size_t> waiting_{0};
    std::mutex mutex_;
    std::condition_variable returned_;
    ReconnectBackoff backoff_;
};

}  // namespace quillory
