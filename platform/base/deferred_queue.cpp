/*
 * Drains the deferred calls until none is left.
 */
#include "platform/base/deferred_queue.hpp"

namespace mb {

void DeferredQueue::run() {
    while (!pending_.empty()) {
        // Taken off first, so a nested run() cannot call it twice.
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        fn();
    }
}

}  // namespace mb
