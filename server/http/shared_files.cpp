/*
 * Finds or makes the slot for a file's identity, then fills it under the slot's own lock. The
 * map's lock is held only for the lookup, never during a read. Slots refer to the bytes weakly, so
 * the callers' pointers alone keep a copy alive.
 */
#include "server/http/shared_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace quillory {

namespace {

// The expected size only reserves memory; reading goes on from the descriptor's current offset to
// end of file.
std::optional<std::string> read_all(int fd, std::size_t expected) {
    std::string bytes;
    bytes.reserve(expected);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return bytes;
        if (got < 0) return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::shared_ptr<SharedFiles::Slot> SharedFiles::slot_of(const Key& key) {
    const std::lock_guard lock(mutex_);
    // A count of 1 means that only the map holds the slot. Without that test, a slot another
    // thread is about to fill could be dropped and the file read twice. The count cannot rise
    // meanwhile, as slots are handed out under this lock.
    std::erase_if(slots_, [](const auto& entry) {
        return entry.second.use_count() == 1 && entry.second->bytes.expired();
    });
    std::shared_ptr<Slot>& slot = slots_[key];
    if (!slot) slot = std::make_shared<Slot>();
    return slot;
}

std::shared_ptr<const std::string> SharedFiles::bytes_of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return nullptr;
    const std::shared_ptr<Slot> slot = slot_of(
        {info.st_dev, info.st_ino, info.st_size,
         static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec});
    const std::lock_guard lock(slot->mutex);
    // A thread that waited for the lock while another read the file finds the bytes here.
    if (auto held = slot->bytes.lock()) return held;
    std::optional<std::string> read = read_all(fd, static_cast<std::size_t>(info.st_size));
    if (!read) return nullptr;
    auto bytes = std::make_shared<const std::string>(std::move(*read));
    slot->bytes = bytes;
    return bytes;
}

}  // namespace quillory
