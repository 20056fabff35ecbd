/*
 * Formats a line per request on the caller's thread and leaves the file to a background writer.
 * write appends to a shared buffer under the mutex; drain swaps that buffer out and does the slow
 * output with the mutex released. The destructor sets the stop flag and joins, after the writer
 * has taken a last batch.
 */
#include "server/http/access_log.hpp"

#include <chrono>
#include <ctime>

namespace quillory {

namespace {
constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr auto kFlushEvery = std::chrono::milliseconds(200);
}  // namespace

// Spaces become "?" too, so a value cannot add a field or a line to the log.
std::string loggable(const std::string& text) {
    constexpr std::size_t kMaxChars = 80;
    std::string out;
    for (const char c : text) {
        if (out.size() == kMaxChars) {
            out += "...";
            break;
        }
        out += (c > ' ' && c < 0x7F) ? c : '?';
    }
    return out.empty() ? "-" : out;
}

// The writer starts at once and uses the other members, so writer_ must stay the last one
// declared.
AccessLog::AccessLog(std::FILE* out) : out_(out), writer_([this] { drain(); }) {}

AccessLog::~AccessLog() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void AccessLog::write(const AccessEntry& e) {
    if (!out_) return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    char line[512];
    const int size = std::snprintf(line, sizeof line, "%s id=%s addr=%s %s %s %d %.2fms\n", stamp,
                                   e.request_id.c_str(), loggable(e.remote_addr).c_str(),
                                   loggable(e.method).c_str(), loggable(e.route).c_str(), e.status,
                                   e.milliseconds);
    if (size <= 0) return;
    bool full = false;
    {
        const std::lock_guard lock(mutex_);
        // snprintf returns the length the whole line needed: for 600, only 511 characters are in
        // the buffer.
        pending_.append(line, std::min(static_cast<std::size_t>(size), sizeof line - 1));
        full = pending_.size() >= kFlushBytes;
    }
    if (full) wake_.notify_one();
}

void AccessLog::drain() {
    std::string batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, kFlushEvery,
                       [&] { return stopping_ || pending_.size() >= kFlushBytes; });
        batch.swap(pending_);
        // Read under the same lock as the swap, so lines added before the stop are in this batch.
        const bool last = stopping_;
        lock.unlock();
        if (!batch.empty() && out_) {
            std::fwrite(batch.data(), 1, batch.size(), out_);
            std::fflush(out_);
        }
        batch.clear();
        if (last) return;
        lock.lock();
    }
}

}  // namespace quillory
