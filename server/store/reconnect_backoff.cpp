/*
 * Keeps one deadline and one wait length under a mutex, which callers consult before connecting
 * and update with the outcome.
 */
#include "server/store/reconnect_backoff.hpp"

#include <algorithm>
#include <string>

#include "server/store/database.hpp"

namespace quillory {

void ReconnectBackoff::before_attempt() const {
    const std::lock_guard lock(mutex_);
    const auto left = next_attempt_ - Clock::now();
    if (left <= Clock::duration::zero()) return;
    // The cast drops fractions, so 0.4 ms left is reported as 1 ms, not 0.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
    throw DatabaseUnavailable("the database is away; next connection attempt in " +
                              std::to_string(ms) + " ms");
}

void ReconnectBackoff::failed() {
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // Attempts that were under way together count as one.
    if (now < next_attempt_) return;
    next_attempt_ = now + wait_;
    // Failures in a row wait 50, 100, 200, 400, 800, then 1000 ms each.
    wait_ = std::min(wait_ * 2, kLongestWait);
}

void ReconnectBackoff::opened() {
    const std::lock_guard lock(mutex_);
    next_attempt_ = {};
    wait_ = kFirstWait;
}

}  // namespace quillory
