#include "server/http/database_probe.hpp"

#include <chrono>
#include <cstdio>

namespace quillory {

namespace {
constexpr std::int64_t kProbeEveryMs = 1000;

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

bool DatabaseProbe::due() const {
    return steady_ms() >= next_probe_ms_.load(std::memory_order_relaxed) && !probing_.load();
}

bool DatabaseProbe::reachable() {
    const std::int64_t now = steady_ms();
    if (now < next_probe_ms_.load(std::memory_order_relaxed) || probing_.exchange(true))
        return reachable_.load();
    try {
        store_.ping();
        reachable_ = true;
    } catch (const std::exception& e) {
        if (reachable_.exchange(false))
            std::fprintf(stderr, "the database cannot be reached: %s\n", e.what());
    }
    next_probe_ms_ = steady_ms() + kProbeEveryMs;
    probing_ = false;
    return reachable_.load();
}

}  // namespace quillory
