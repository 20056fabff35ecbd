#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/store.hpp"

namespace quillory {

struct ThrottlePolicy {
    std::int64_t free_attempts = 10;  // failures a bucket may have before the back-off starts
    std::int64_t first_block_seconds = 60;
    std::int64_t max_block_seconds = 3600;
};

// Guessing a password, throttled per account-and-address pair and per address, never per
// account alone: a stranger's failures for someone's e-mail block the stranger's address,
// not the owner's. Each failure past the free ones blocks its buckets for twice as long as
// the one before (first_block_seconds, then 2x, 4x, ... up to max_block_seconds); a bucket
// quiet for twice the longest block is forgotten. Attempts are counted before the password is
// checked, so parallel guesses cannot slip past the count; a success takes its count back
// (the pair's is cleared) and the time it set, so only failures arm or extend a block: on an
// address many people share, correct sign-ins never keep it blocked. Counts live in the store,
// shared by every process.
class SignInThrottle {
  public:
    SignInThrottle(Store& store, ThrottlePolicy policy);

    struct Attempt {
        std::string pair_bucket;
        std::string address_bucket;
        Store::AttemptCount address_before;
        std::int64_t at = 0;
    };
    // 429 with Retry-After while a bucket is blocked; otherwise the attempt is counted as a
    // failure until succeeded() says otherwise. `action` keeps sign-ins and password changes
    // apart, `account` is the account as the client named it.
    Attempt begin(const std::string& action, const std::string& account, const std::string& address,
                  std::int64_t now);
    void succeeded(const Attempt& attempt);

    // The end of a bucket's block, or 0 when it may try now.
    std::int64_t blocked_until(const Store::AttemptCount& count) const;

  private:
    Store& store_;
    ThrottlePolicy policy_;
};

}  // namespace quillory
