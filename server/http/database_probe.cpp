#include "server/http/database_probe.hpp"

#include <chrono>
#include <cstdio>

namespace quillory {

namespace {
constexpr std::int64_t kProbeEveryMs = 1000;
// A probe this late counts as an unreachable database: a partitioned host or a pool held by
// stuck requests is just when a probe hangs, and a balancer must hear of it.
constexpr std::int64_t kProbeHangMs = 2000;

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

bool DatabaseProbe::due() const {
    return steady_ms() >= next_probe_ms_.load(std::memory_order_relaxed) &&
           probe_started_ms_.load() == kNoProbe;
}

bool DatabaseProbe::reachable() {
    const std::int64_t now = steady_ms();
    if (now < next_probe_ms_.load(std::memory_order_relaxed)) return reachable_.load();
    std::int64_t started = kNoProbe;
    if (!probe_started_ms_.compare_exchange_strong(started, now)) {
        return now - started <= kProbeHangMs && reachable_.load();
    }
    try {
        store_.ping();
        reachable_ = true;
    } catch (const std::exception& e) {
        if (reachable_.exchange(false))
            std::fprintf(stderr, "the database cannot be reached: %s\n", e.what());
    }
    next_probe_ms_ = steady_ms() + kProbeEveryMs;
    probe_started_ms_ = kNoProbe;
    return reachable_.load();
}

}  // namespace quillory
