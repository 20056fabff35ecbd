#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/database.hpp"

namespace quillory {

// Opens a connection for a URL "sqlite:PATH" or "postgresql://...". Throws on a bad URL.
std::unique_ptr<Database> open_database(const std::string& url);
std::string engine_of_url(const std::string& url);

// Connections shared by the request threads; each request leases one for its duration.
// Idle connections wait in slots that a thread takes and returns with one atomic exchange,
// trying the slot its thread id picks first, so request threads do not queue on one mutex
// twice a request; the mutex only guards opening connections and waiting for one.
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
    const std::string& engine() const { return engine_; }

  private:
    void give_back(std::unique_ptr<Database> db);
    std::size_t home_slot() const;
    std::unique_ptr<Database> take_idle(std::size_t home);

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
};

}  // namespace quillory
