/*
 * Replaces files on a worker thread so that callers do not wait for the disk. replace() queues a
 * write, run() carries them out in order and moves each to a finished list, and poll() calls their
 * callbacks on the caller's thread. The destructor lets queued writes complete but calls no
 * callbacks.
 */
#include "platform/io/file_replacer.hpp"

#include <utility>

#include "platform/io/files.hpp"

namespace mb {

FileReplacer::FileReplacer() : thread_([this] { run(); }) {}

FileReplacer::~FileReplacer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FileReplacer::replace(std::filesystem::path path, std::string content, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(path), std::move(content), std::move(done)});
    }
    // Changed outside the lock because the worker never touches it; poll() lowers it again.
    ++unfinished_;
    changed_.notify_all();
}

// Writes what is waiting; on stopping, only once nothing is left.
void FileReplacer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        Write write = std::move(waiting_.front());
        waiting_.pop_front();
        // Unlocked during the write, so replace() and poll() need not wait for the disk.
        lock.unlock();
        write.written = replace_file_atomic(write.path, write.content);
        lock.lock();
        finished_.push_back(std::move(write));
        changed_.notify_all();
    }
}

void FileReplacer::poll() {
    std::deque<Write> finished;
    {
        std::lock_guard lock(mutex_);
        finished.swap(finished_);
    }
    // Callbacks run without the lock, so one may call replace() again.
    for (Write& write : finished) {
        --unfinished_;
        if (write.done) write.done(write.written);
    }
}

void FileReplacer::finish() {
    {
        std::unique_lock lock(mutex_);
        // Equal once each unpolled write has its result.
        changed_.wait(lock, [this] { return finished_.size() == unfinished_; });
    }
    poll();
}

}  // namespace mb
