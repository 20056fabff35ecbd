#pragma once

#include <chrono>
#include <mutex>

namespace quillory {

// Spaces out attempts to open a connection while the database is away, so that every request
// of a busy process does not knock on a server that is starting: each failed attempt doubles
// the wait before the next one, and the first that opens ends it. Requests in the wait are
// refused at once with DatabaseUnavailable.
class ReconnectBackoff {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFirstWait{50};
    static constexpr std::chrono::milliseconds kLongestWait{1000};

    // Throws DatabaseUnavailable while the wait after a failure lasts.
    void before_attempt() const;
    void failed();
    void opened();

  private:
    mutable std::mutex mutex_;
    Clock::time_point next_attempt_{};
    std::chrono::milliseconds wait_ = kFirstWait;
};

}  // namespace quillory
