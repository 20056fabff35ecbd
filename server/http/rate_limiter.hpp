#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "server/store/store.hpp"

namespace quillory {

// Fixed windows (a minute unless configured) counted in the database, so that every process behind
// a load balancer sees the same count. Over the limit: 429 with the seconds to the next window.
class RateLimiter {
  public:
    RateLimiter(Store& store, std::int64_t per_window, std::int64_t window_seconds)
        : store_(store), per_window_(per_window), window_(window_seconds) {}
    void check(std::initializer_list<std::string> buckets, std::int64_t now);

  private:
    Store& store_;
    std::int64_t per_window_;
    std::int64_t window_;
};

}  // namespace quillory
