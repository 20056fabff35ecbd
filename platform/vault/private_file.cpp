/*
 * Replaces and reads small files meant for their owner alone. A replacement is written in full to
 * a temporary file beside the target, flushed, and only then renamed over it, so a reader sees
 * either the old content or the new. Reading is capped by the caller's limit, and a larger file is
 * refused rather than cut short.
 */
#include "platform/vault/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/file_to_read.hpp"

namespace mb {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Reports a failed close, which the destructor would ignore. fd_ is cleared first so that the
    // destructor does not close the same number again.
    bool close_checked() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// write may take only part of the bytes, so the span shrinks by what was taken; an interrupted
// call is repeated.
bool write_fully(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool replace_private_file(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
    if (path.filename().empty()) return false;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // In the target's own folder, because rename cannot cross file systems. mkostemp overwrites
    // the X's in place, so temp then holds the real name.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp creates the file with mode 0600 whatever the umask; fchmod states it anyway.
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok()) return false;
    // The order matters: the data is flushed before the rename below can make it visible under the
    // final name.
    const bool written = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 &&
                         write_fully(fd.get(), bytes) && ::fsync(fd.get()) == 0 &&
                         fd.close_checked();
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Flushes the folder so that the rename itself lasts through a crash. The new file is already
    // in place, so a failure here does not change the result.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.ok()) ::fsync(dir.get());
    return true;
}

std::optional<std::vector<unsigned char>> read_private_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
    Descriptor fd(open_file_to_read(path));
    struct stat info {};
    if (!fd.ok() || ::fstat(fd.get(), &info) != 0) return std::nullopt;
    if (static_cast<std::size_t>(info.st_size) > max_bytes) return std::nullopt;
    // One byte beyond the cap makes growth detectable: with a cap of 4, a fifth byte read means
    // the file is too large.
    std::vector<unsigned char> bytes(max_bytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    // The file grew past the cap while being read.
    if (filled > max_bytes) return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

}  // namespace mb
