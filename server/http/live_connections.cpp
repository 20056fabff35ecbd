/*
 * Keeps the ticket count under one mutex and wakes the waiters when it reaches zero.
 */
#include "server/http/live_connections.hpp"

namespace quillory {

bool LiveConnections::wait_until_none(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return none_.wait_until(lock, deadline, [this] { return count_ == 0; });
}

void LiveConnections::add() {
    const std::lock_guard lock(mutex_);
    ++count_;
}

void LiveConnections::remove() {
    const std::lock_guard lock(mutex_);
    // Notifying under the lock keeps a waiter from returning, and perhaps destroying this object,
    // before the notification is done.
    if (--count_ == 0) none_.notify_all();
}

}  // namespace quillory
