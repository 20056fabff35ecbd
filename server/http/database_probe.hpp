#pragma once

#include <atomic>
#include <cstdint>

#include "server/store/store.hpp"

namespace quillory {

// Whether the database answered its last probe, for /health. One probe runs at a time and at
// most once a second, whatever the rate of health checks, so a load balancer's checks cost
// the database nothing and a probe that hangs holds only the thread that runs it; while one
// hangs for more than two seconds, the database counts as unreachable.
class DatabaseProbe {
  public:
    explicit DatabaseProbe(Store& store) : store_(store) {}
    bool reachable();
    // Whether the next reachable() would probe: the caller may then want a thread that can wait.
    bool due() const;

  private:
    Store& store_;
    std::atomic<bool> reachable_{true};
    static constexpr std::int64_t kNoProbe = -1;
    std::atomic<std::int64_t> probe_started_ms_{kNoProbe};
    std::atomic<std::int64_t> next_probe_ms_{0};
};

}  // namespace quillory
