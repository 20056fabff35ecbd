// Link-free walks below a root on openat/mkdirat, so that the kernel checks each part as it is
// reached instead of a path being checked first and used later.

#include "platform/io/safe_paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

namespace mb {

namespace {

// O_NOFOLLOW guards only the last part of a path, so these flags suit opening one part at a time.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Non-blocking so that a pipe planted under the name fails at once instead of waiting for a
// reader; cleared again once the name is known to be a regular file.
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr std::string_view kTempLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
bool is_plain_part(std::string_view part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string_view("\\:\0", 3)) == std::string_view::npos;
}

// Takes ownership, so each refusal closes the descriptor. The type is asked of the open
// descriptor, not the name, which could point elsewhere by then.
UniqueFd as_writable_file(UniqueFd fd) {
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
    return fd;
}

}  // namespace

// Empty parts cover several cases at once: "/x" starts with one, "a//b" has one in the middle,
// "a/" ends with one, and "" is nothing else.
std::optional<std::vector<std::string>> plain_parts(std::string_view relative) {
    std::vector<std::string> parts;
    for (;;) {
        const auto slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        if (!is_plain_part(part)) return std::nullopt;
        parts.emplace_back(part);
        if (slash == std::string_view::npos) return parts;
        relative.remove_prefix(slash + 1);
    }
}

UniqueFd open_folder(const std::filesystem::path& folder) {
    return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UniqueFd open_folder_below(int from, std::span<const std::string> parts, bool create) {
    // Works on a duplicate, so the caller's descriptor stays open and the result can be owned;
    // with no parts the duplicate itself is returned.
    UniqueFd current(::fcntl(from, F_DUPFD_CLOEXEC, 0));
    for (const std::string& part : parts) {
        if (!current.valid()) break;
        // EEXIST may also mean a file or link of that name; the openat below then refuses it.
        if (create && ::mkdirat(current.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
            return {};
        }
        // The child is opened before the assignment closes its parent.
        current = UniqueFd(::openat(current.get(), part.c_str(), kFolderFlags));
    }
    return current;
}

UniqueFd create_file_in(int folder, const std::string& name) {
    return as_writable_file(
        UniqueFd(::openat(folder, name.c_str(), kNewFileFlags | O_TRUNC, 0644)));
}

UniqueFd create_temp_file_in(int folder, const std::string& prefix, std::string* name) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, kTempLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i) candidate += kTempLetters[pick(random)];
        // O_EXCL makes a taken name fail with EEXIST, so an existing file is never reused.
        UniqueFd fd(::openat(folder, candidate.c_str(), kNewFileFlags | O_EXCL, 0600));
        if (fd.valid()) {
            *name = std::move(candidate);
            return as_writable_file(std::move(fd));
        }
        // Only a name clash is worth another draw; other errors would just repeat.
        if (errno != EEXIST) break;
    }
    return {};
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // May take fewer bytes than offered, so the loop carries on with what is left.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace mb
