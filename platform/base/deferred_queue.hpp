#pragma once
// Calls deferred to the end of the frame. They run in the order queued; a call queued while
// the queue runs goes to the end of the same run, so nothing waits a frame.

#include <deque>
#include <functional>

namespace mb {

class DeferredQueue {
  public:
    void call(std::function<void()> fn) { pending_.push_back(std::move(fn)); }
    void run();
    bool empty() const { return pending_.empty(); }

  private:
    std::deque<std::function<void()>> pending_;
};

// Objects queued for removal are detached through a queue of the same kind, flushed at the end
// of the frame after the deferred calls.
using FreeQueue = DeferredQueue;

}  // namespace mb
