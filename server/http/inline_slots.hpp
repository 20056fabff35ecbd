#pragma once

#include <atomic>
#include <cstddef>

namespace quillory {

// How many I/O threads may at once run a quick store read themselves rather than hand it to a
// worker and back (two thread wake-ups, which cost more than the read). The bound keeps the
// other I/O threads free whatever the store does: a read that turns slow (a page not cached,
// a lock held) holds up only the thread running it and the connection it answers.
class InlineSlots {
  public:
    explicit InlineSlots(std::size_t count) : free_(count) {}
    InlineSlots(const InlineSlots&) = delete;
    InlineSlots& operator=(const InlineSlots&) = delete;

    // Holds one slot for its lifetime, if one was free.
    class Slot {
      public:
        explicit Slot(InlineSlots& slots) : slots_(slots.take() ? &slots : nullptr) {}
        ~Slot() {
            if (slots_) slots_->free_.fetch_add(1, std::memory_order_release);
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        explicit operator bool() const { return slots_ != nullptr; }

      private:
        InlineSlots* slots_;
    };

  private:
    bool take() {
        std::size_t free = free_.load(std::memory_order_relaxed);
        while (free > 0)
            if (free_.compare_exchange_weak(free, free - 1, std::memory_order_acquire)) return true;
        return false;
    }

    std::atomic<std::size_t> free_;
};

}  // namespace quillory
