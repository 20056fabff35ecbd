#include "server/http/shared_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace quillory {

namespace {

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

std::shared_ptr<const std::string> SharedFiles::bytes_of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return nullptr;
    const Key key{
        info.st_dev, info.st_ino, info.st_size,
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
    {
        const std::lock_guard lock(mutex_);
        if (auto held = held_[key].lock()) return held;
    }
    // Read without the lock: other files go on being served meanwhile.
    std::optional<std::string> read = read_all(fd, static_cast<std::size_t>(info.st_size));
    if (!read) return nullptr;
    auto bytes = std::make_shared<const std::string>(std::move(*read));
    const std::lock_guard lock(mutex_);
    std::weak_ptr<const std::string>& slot = held_[key];
    if (auto raced = slot.lock()) return raced;  // another answer read it first
    slot = bytes;
    std::erase_if(held_, [](const auto& entry) { return entry.second.expired(); });
    return bytes;
}

}  // namespace quillory
