#include "platform/base/deferred_queue.hpp"

namespace mb {

void DeferredQueue::run() {
    while (!pending_.empty()) {
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        fn();
    }
}

void FreeQueue::flush() {
    // A detach may release objects that queue further removals; take them in the same flush.
    while (!pending_.empty()) {
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        fn();
    }
}

}  // namespace mb
