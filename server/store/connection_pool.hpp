#pragma once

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
class ConnectionPool {
  public:
    ConnectionPool(std::string url, std::size_t capacity);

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

    std::string url_;
    std::string engine_;
    std::size_t capacity_;
    std::size_t opened_ = 0;
    std::vector<std::unique_ptr<Database>> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace quillory
