/*
 * Counts one attempt against every bucket given, then refuses if any count is over the limit.
 */
#include "server/http/rate_limiter.hpp"

#include "server/service_error.hpp"

namespace quillory {

void RateLimiter::check(std::initializer_list<std::string> buckets, std::int64_t now) {
    // With a 60-second window, now = 125 gives a start of 120 and a wait of 55.
    const std::int64_t window_start = now - now % window_;
    bool over = false;
    // The hit stands left of ||, so later buckets are still counted once one is over.
    for (const std::string& bucket : buckets)
        over = store_.hit(bucket, window_start) > per_window_ || over;
    if (over)
        throw ServiceError(429, "Too many attempts. Please wait a little and try again.",
                           static_cast<int>(window_start + window_ - now));
}

}  // namespace quillory
