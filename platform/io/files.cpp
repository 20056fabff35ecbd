// Files: prefix resolution, folder listing and whole-file reads and writes on POSIX calls, so
// that every failure is an error code rather than an exception.

#include "platform/io/files.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace mb {
namespace fs = std::filesystem;

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now so that a failing close (delayed write errors) is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

template <class Buffer>
std::optional<Buffer> read_whole(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    Buffer buffer;
    buffer.reserve(static_cast<std::size_t>(info.st_size));
    // Read to the end rather than trusting the size: the file may change while we read.
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        buffer.insert(buffer.end(), chunk, chunk + n);
    }
    return buffer;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

fs::path path_below(const fs::path& root, std::string_view relative) {
    if (root.empty() || relative.find('\0') != std::string_view::npos) return {};
    const fs::path rest(relative);
    if (rest.has_root_path()) return {};
    const fs::path normal = rest.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return {};
    if (normal.empty() || normal == ".") return root;
    return root / normal;
}

fs::path FileRoots::resolve(std::string_view prefixed) const {
    const fs::path* root = nullptr;
    std::string_view rest;
    if (prefixed.starts_with(kResourcePrefix)) {
        root = &resource_dir;
        rest = prefixed.substr(kResourcePrefix.size());
    } else if (prefixed.starts_with(kUserPrefix)) {
        root = &user_dir;
        rest = prefixed.substr(kUserPrefix.size());
    }
    return root ? path_below(*root, rest) : fs::path();
}

fs::path user_data_folder(const char* org, const char* app) {
    char* pref = SDL_GetPrefPath(org, app);
    if (pref == nullptr) return {};
    fs::path folder(pref);
    SDL_free(pref);
    return folder;
}

std::optional<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<FolderEntry> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code type_ec;
        entries.push_back({it->path().filename().string(), it->is_directory(type_ec)});
    }
    if (ec) return std::nullopt;
    return entries;
}

bool make_folders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder_exists(folder);
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool folder_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::vector<std::uint8_t>> read_file_bytes(const fs::path& path) {
    return read_whole<std::vector<std::uint8_t>>(path);
}

std::optional<std::string> read_file_text(const fs::path& path) {
    return read_whole<std::string>(path);
}

bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return false;
    return write_all(fd.get(), bytes.data(), bytes.size()) && fd.close();
}

bool write_file(const fs::path& path, std::string_view text) {
    return write_file(path, as_bytes(text));
}

bool replace_file_atomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (path.filename().empty()) return false;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Hidden, so that folder scans running meanwhile skip it.
    std::string temp = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (!fd.valid()) return false;
    const bool written =
        write_all(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0 && fd.close();
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new content is in place now; flushing the folder makes the rename itself durable.
    // Some file systems refuse fsync on folders, which does not undo the replacement.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

bool replace_file_atomic(const fs::path& path, std::string_view text) {
    return replace_file_atomic(path, as_bytes(text));
}

bool remove_file(const fs::path& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace mb
