/*
 * Keeps the total, the per-address counts and the idle list in step under one mutex. An entry is
 * counted by admit and uncounted once, either by make_room when it gives up its place or by
 * release when it is destroyed.
 */
#include "server/http/connection_table.hpp"

namespace quillory {

std::shared_ptr<ConnectionTable::Entry> ConnectionTable::admit(const std::string& address,
                                                               Close close) {
    std::unique_lock lock(mutex_);
    if (open_ >= caps_.total && !make_room(nullptr)) return nullptr;
    if (per_address_[address] >= caps_.per_address && !make_room(&address)) {
        // The lookup above inserts a zero count for a new address, which must not outlive the
        // refusal.
        if (per_address_[address] == 0) per_address_.erase(address);
        return nullptr;
    }
    ++open_;
    ++per_address_[address];
    lock.unlock();
    return std::make_shared<Entry>(*this, address, std::move(close));
}

// Uncounts the oldest idle connection (of `address` when given) and asks it to close.
bool ConnectionTable::make_room(const std::string* address) {
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        Entry& victim = **it;
        if (address && victim.address_ != *address) continue;
        idle_.erase(it);
        victim.idle_ = false;
        // Tells release not to uncount it again, and set_idle to report the loss.
        victim.counted_ = false;
        --open_;
        if (--per_address_[victim.address_] == 0) per_address_.erase(victim.address_);
        // Runs with the mutex held, so the callback must not call back into the table or destroy
        // an entry.
        victim.close_();
        return true;
    }
    return false;
}

bool ConnectionTable::set_idle(Entry& entry, bool idle) {
    const std::lock_guard lock(mutex_);
    if (!entry.counted_) return false;
    // Repeating the same state keeps the entry's place in the queue.
    if (entry.idle_ == idle) return true;
    entry.idle_ = idle;
    if (idle)
        entry.idle_at_ = idle_.insert(idle_.end(), &entry);
    else
        idle_.erase(entry.idle_at_);
    return true;
}

void ConnectionTable::release(Entry& entry) {
    const std::lock_guard lock(mutex_);
    if (entry.idle_) idle_.erase(entry.idle_at_);
    if (!entry.counted_) return;
    --open_;
    if (--per_address_[entry.address_] == 0) per_address_.erase(entry.address_);
}

std::size_t ConnectionTable::open() const {
    const std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace quillory
