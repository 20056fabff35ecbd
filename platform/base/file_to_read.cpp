#include "platform/base/file_to_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb {

int open_file_to_read(const std::filesystem::path& path, LinkAtName links) {
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == LinkAtName::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag goes so that nothing reads it as a
    // promise of short reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace mb
