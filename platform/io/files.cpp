// Files: prefix resolution, folder listing and whole-file reads and writes on POSIX calls, so
// that every failure is an error code rather than an exception.

#include "platform/io/files.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/base/file_to_read.hpp"
#include "platform/io/safe_paths.hpp"

namespace mb {
namespace fs = std::filesystem;

namespace {

template <class Buffer>
std::optional<Buffer> read_whole(const fs::path& path) {
    UniqueFd fd(open_file_to_read(path));
    if (!fd.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::nullopt;
    Buffer buffer;
    // The size is only a hint that saves regrowth: a file that grew still fits, because insert
    // enlarges the buffer.
    buffer.reserve(static_cast<std::size_t>(info.st_size));
    // Read to the end rather than trusting the size: the file may change while we read.
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            // A signal arrived before any byte was read, so nothing is lost by asking again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        buffer.insert(buffer.end(), chunk, chunk + n);
    }
    return buffer;
}

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr std::string_view kTempMark = ".tmp-";
// Must stay at the six X that mkdtemp fills in: make_staging_folder builds its pattern from this
// count and is_temp_name measures back from the end with it.
constexpr std::size_t kTempLetterCount = 6;

// For "save.json" this gives ".save.json.tmp-".
std::string temp_prefix(const std::string& target_name) {
    return "." + target_name + std::string(kTempMark);
}

// Plain ASCII ranges, since isalnum depends on the locale and is undefined for negative char
// values.
bool is_temp_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The folder a file is written into, and the file's name in it.
struct FileSpot {
    // Left invalid when the path is refused or the folder does not open; write_at and replace_at
    // test for that, so the functions between them pass a spot on unchecked. Held open, it keeps
    // meaning the same folder even if its path is renamed meanwhile.
    UniqueFd folder;
    std::string name;
};

// A bare "save.json" has an empty parent path, which cannot be opened, so the current folder
// stands in for it.
fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The folder of a whole path is taken as given; only its last part must be a plain name.
FileSpot spot_of_path(const fs::path& path) {
    std::string name = path.filename().string();
    if (!plain_parts(name)) return {};
    return {open_folder(folder_of(path)), std::move(name)};
}

// For "a/b/c.txt" the name is "c.txt" and the walk from the root goes through "a" and "b".
FileSpot spot_below(const fs::path& root, std::string_view relative) {
    auto parts = plain_parts(relative);
    const UniqueFd root_fd = open_folder(root);
    if (!parts || !root_fd.valid()) return {};
    std::string name = std::move(parts->back());
    parts->pop_back();
    return {open_folder_below(root_fd.get(), *parts, false), std::move(name)};
}

bool write_at(const FileSpot& spot, std::span<const std::uint8_t> bytes) {
    if (!spot.folder.valid()) return false;
    UniqueFd fd = create_file_in(spot.folder.get(), spot.name);
    // The result of close counts too, because some file systems report a failed write only then.
    return fd.valid() && write_all(fd.get(), bytes) && fd.close();
}

bool replace_at(const FileSpot& spot, std::span<const std::uint8_t> bytes) {
    if (!spot.folder.valid()) return false;
    const int folder = spot.folder.get();
    std::string temp;
    UniqueFd fd = create_temp_file_in(folder, temp_prefix(spot.name), &temp);
    if (!fd.valid()) return false;
    // The flush has to come before the rename: otherwise a crash could leave the target's name on
    // a file whose content never reached the disk. The temp file shares the target's folder
    // because a rename cannot cross file systems.
    const bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close();
    // renameat replaces a link of the target's name rather than writing through it.
    if (!written || ::renameat(folder, temp.c_str(), folder, spot.name.c_str()) != 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        return false;
    }
    // The new content is in place now; flushing the folder makes the rename itself durable.
    // Some file systems refuse fsync on folders, which does not undo the replacement.
    ::fsync(folder);
    return true;
}

}  // namespace

fs::path path_below(const fs::path& root, std::string_view relative) {
    // System calls end a path at the first NUL, so the path opened would differ from the one
    // checked here.
    if (root.empty() || relative.find('\0') != std::string_view::npos) return {};
    const fs::path rest(relative);
    // Joining an absolute path with operator/ would drop the root altogether.
    if (rest.has_root_path()) return {};
    const fs::path normal = rest.lexically_normal();
    // Normalising leaves any ".." that climbs out at the front, so the first part decides:
    // "a/../b" becomes "b" and passes, "a/../../x" becomes "../x" and is refused. This works on
    // the text alone and does not look at links.
    if (!normal.empty() && *normal.begin() == "..") return {};
    // "a/.." normalises to ".", which means the root just as an empty name does.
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
    // SDL allocated the string and the caller must free it with SDL_free; the path above holds its
    // own copy.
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
        // A separate error code, so that an entry whose type cannot be read is listed as no folder
        // instead of ending the listing. A link to a folder counts as a folder.
        std::error_code type_ec;
        entries.push_back({it->path().filename().string(), it->is_directory(type_ec)});
    }
    // A failed increment turns the iterator into the end one, so the loop stops as if the folder
    // were complete; only this check tells a cut listing from a whole one.
    if (ec) return std::nullopt;
    return entries;
}

bool make_folders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories returns false for a folder that was already there, so the answer comes
    // from looking again.
    return folder_exists(folder);
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    // Links are followed, so one whose target is gone counts as missing.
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

bool make_folders(const fs::path& root, std::string_view relative) {
    const auto parts = plain_parts(relative);
    const UniqueFd root_fd = open_folder(root);
    return parts && root_fd.valid() && open_folder_below(root_fd.get(), *parts, true).valid();
}

bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return write_at(spot_of_path(path), bytes);
}

bool write_file(const fs::path& path, std::string_view text) {
    return write_file(path, as_bytes(text));
}

bool write_file(const fs::path& root, std::string_view relative,
                std::span<const std::uint8_t> bytes) {
    return write_at(spot_below(root, relative), bytes);
}

bool write_file(const fs::path& root, std::string_view relative, std::string_view text) {
    return write_file(root, relative, as_bytes(text));
}

bool replace_file_atomic(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return replace_at(spot_of_path(path), bytes);
}

bool replace_file_atomic(const fs::path& path, std::string_view text) {
    return replace_file_atomic(path, as_bytes(text));
}

bool replace_file_atomic(const fs::path& root, std::string_view relative,
                         std::span<const std::uint8_t> bytes) {
    return replace_at(spot_below(root, relative), bytes);
}

bool replace_file_atomic(const fs::path& root, std::string_view relative, std::string_view text) {
    return replace_file_atomic(root, relative, as_bytes(text));
}

bool is_temp_name(std::string_view name) {
    const std::size_t tail = kTempMark.size() + kTempLetterCount;
    // The tail is 5 + 6 = 11 characters, and a dot and at least one character of the target's name
    // come before it: ".a.tmp-Ab12Cd", at 13, is the shortest match.
    if (name.size() < 2 + tail || name.front() != '.') return false;
    const std::string_view letters = name.substr(name.size() - kTempLetterCount);
    // Measured from the end, so a target whose own name contains ".tmp-" is still recognised.
    return name.substr(name.size() - tail, kTempMark.size()) == kTempMark &&
           std::all_of(letters.begin(), letters.end(), is_temp_letter);
}

std::size_t remove_stale_temp_files(const fs::path& folder) {
    std::size_t removed = 0;
    // The listing is complete before the first removal, so no open iterator sees the folder
    // change. A folder that cannot be listed counts as having nothing to remove.
    for (const FolderEntry& entry : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
        if (is_temp_name(entry.name) && remove_tree(folder / entry.name)) ++removed;
    }
    return removed;
}

fs::path make_staging_folder(const fs::path& target) {
    const std::string name = target.filename().string();
    const fs::path folder = folder_of(target);
    if (!plain_parts(name) || !make_folders(folder)) return {};
    std::string pattern =
        (folder / (temp_prefix(name) + std::string(kTempLetterCount, 'X'))).string();
    // mkdtemp writes the chosen letters over the X in place, so pattern then holds the real path.
    // The folder is created with access for its owner only, and keeps that mode when it is renamed
    // into place.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

bool replace_folder(const fs::path& staged, const fs::path& target) {
    // A missing target, or an empty folder, is simply replaced.
    if (::rename(staged.c_str(), target.c_str()) == 0) return true;
    // Systems may report a target folder that is not empty with either code. Any other error ends
    // here with nothing moved.
    if (errno != ENOTEMPTY && errno != EEXIST) return false;
#if defined(RENAME_EXCHANGE)  // glibc's swap of two paths in one step
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        // After the swap the old content sits under the staged path. The result is ignored because
        // the target is already the new folder.
        remove_tree(staged);
        return true;
    }
#endif
    // File systems without an exchange: the old folder moves aside first, so that for a moment
    // there is no target; an interruption then leaves it as a stale staging folder.
    const fs::path old = make_staging_folder(target);
    if (old.empty()) return false;
    // A rename may replace an empty folder, so the one just made serves as a reserved, unused name
    // for the old content.
    if (::rename(target.c_str(), old.c_str()) != 0) {
        remove_tree(old);
        return false;
    }
    // If this second move fails, the old folder is renamed back to the target and staged stays
    // where it was.
    if (::rename(staged.c_str(), target.c_str()) != 0) {
        ::rename(old.c_str(), target.c_str());
        return false;
    }
    remove_tree(old);
    return true;
}

bool remove_tree(const fs::path& folder) {
    std::error_code ec;
    // remove_all reports an error as the largest count. A path that does not exist gives 0, which
    // is a success here.
    return fs::remove_all(folder, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

bool remove_file(const fs::path& path) {
    // Given a link, unlink removes the link and leaves what it points to.
    return ::unlink(path.c_str()) == 0;
}

}  // namespace mb
