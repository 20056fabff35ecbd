/*
 * Slows down guessing by counting attempts in two store buckets, one for address and account
 * together and one for the address alone. begin() counts the attempt, throws while a block lasts
 * and otherwise returns an Attempt; the caller hands that to succeeded() once the password proves
 * right. An Attempt that never gets there stays counted as a failure.
 */
#include "server/accounts/sign_in_throttle.hpp"

#include <algorithm>

#include "server/accounts/tokens.hpp"
#include "server/service_error.hpp"

namespace quillory {

SignInThrottle::SignInThrottle(Store& store, ThrottlePolicy policy)
    : store_(store), policy_(policy) {
    // Doubling a first block of zero would never lengthen it, so it is at least one second, and
    // the maximum is never below it.
    policy_.first_block_seconds = std::max<std::int64_t>(1, policy_.first_block_seconds);
    policy_.max_block_seconds = std::max(policy_.max_block_seconds, policy_.first_block_seconds);
}

// With the default policy 9 attempts give 0, 10 block for 60 seconds after the last attempt, 12
// for 240, and 16 reach 3840, cut to 3600. The loop ends once the maximum is reached, so a large
// count costs only a few rounds.
std::int64_t SignInThrottle::blocked_until(const Store::AttemptCount& count) const {
    if (count.attempts < policy_.free_attempts) return 0;
    std::int64_t block = policy_.first_block_seconds;
    for (std::int64_t over = count.attempts - policy_.free_attempts;
         over > 0 && block < policy_.max_block_seconds; --over)
        block *= 2;
    return count.last_attempt + std::min(block, policy_.max_block_seconds);
}

SignInThrottle::Attempt SignInThrottle::begin(const std::string& action, const std::string& account,
                                              const std::string& address, std::int64_t now) {
    // The account's part is hashed: an e-mail of any length makes a bucket of one size.
    Attempt attempt{action + ":pair:" + address + "|" + sha256_hex(account),
                    action + ":address:" + address,
                    {},
                    now};
    const Store::CountedAttempt counted = store_.count_attempt(
        {attempt.pair_bucket, attempt.address_bucket}, now, now - 2 * policy_.max_block_seconds,
        [this](const Store::AttemptCount& count) { return blocked_until(count); });
    if (counted.blocked_until > 0)
        throw ServiceError(429, "Too many attempts. Please wait a little and try again.",
                           static_cast<int>(counted.blocked_until - now));
    attempt.address_before = counted.before.at(attempt.address_bucket);
    return attempt;
}

void SignInThrottle::succeeded(const Attempt& attempt) {
    store_.forget_attempts(attempt.pair_bucket);
    store_.take_back_attempt(attempt.address_bucket, attempt.address_before, attempt.at);
}

}  // namespace quillory
