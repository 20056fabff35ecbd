#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace quillory {

// What a stop waits for: the connections being served, and the loop that accepts them (which
// holds one ticket itself, so that a connection accepted as the listener closes is not missed).
class LiveConnections {
  public:
    class Ticket {
      public:
        explicit Ticket(LiveConnections& live) : live_(&live) { live_->add(); }
        Ticket(Ticket&& other) noexcept : live_(other.live_) { other.live_ = nullptr; }
        Ticket& operator=(Ticket&&) = delete;
        Ticket(const Ticket&) = delete;
        ~Ticket() {
            if (live_) live_->remove();
        }

      private:
        LiveConnections* live_;
    };

    // False when the deadline came first.
    bool wait_until_none(std::chrono::steady_clock::time_point deadline);

  private:
    void add();
    void remove();

    std::mutex mutex_;
    std::condition_variable none_;
    std::size_t count_ = 0;
};

}  // namespace quillory
