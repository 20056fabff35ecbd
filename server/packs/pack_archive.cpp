/*
 * Turns a file or a folder into the bytes of a ZIP archive, using libzip. A file is read whole and
 * then checked by opening those bytes as an archive; a folder is packed into a temporary file,
 * which is read back and removed. Failures give nullopt with a message in the caller's error text.
 */
#include "server/packs/pack_archive.hpp"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace quillory {

namespace {

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted, because directory iteration has no fixed order and the entries are added in the order
// given here.
std::vector<std::filesystem::path> files_under(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// The source borrows the caller's bytes without copying them. An opened archive takes the source
// over, so it is freed by hand only when the open fails, and zip_discard releases both otherwise.
bool is_zip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive && source) zip_source_free(source);
    zip_error_fini(&error);
    if (!archive) return false;
    zip_discard(archive);
    return true;
}

std::optional<std::string> read_zip_file(const std::filesystem::path& path, std::string& error) {
    std::optional<std::string> bytes = read_file(path);
    if (!bytes) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    if (!is_zip(*bytes)) {
        error = path.string() + " is not a ZIP archive";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> zip_folder(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = folder.string() + " is not a folder";
        return std::nullopt;
    }
    const std::vector<std::filesystem::path> files = files_under(folder);
    if (files.empty()) {
        error = folder.string() + " holds no files";
        return std::nullopt;
    }
    // The process id keeps two processes from sharing a file name, and ZIP_TRUNCATE drops whatever
    // an earlier run left under it.
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() /
        ("quillory-pack-" + std::to_string(::getpid()) + "-" + folder.filename().string() + ".zip");
    int code = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        error = "cannot create " + target.string();
        return std::nullopt;
    }
    for (const std::filesystem::path& file : files) {
        // Entry names are relative with forward slashes: /p/cats/a/1.png in the folder /p/cats
        // becomes a/1.png.
        const std::string name = std::filesystem::relative(file, folder).generic_string();
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        // zip_file_add owns the source once it succeeds, so only a failed add leaves it to be
        // freed here.
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            error = "cannot add " + file.string();
            zip_discard(archive);
            return std::nullopt;
        }
    }
    // libzip reads the added files and writes the archive during the close, so an unreadable
    // picture can surface this late. A failed close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        error = "cannot write " + target.string();
        zip_discard(archive);
        return std::nullopt;
    }
    std::optional<std::string> bytes = read_file(target);
    // Removed whether or not the read worked; the error code overload keeps a failed removal from
    // throwing.
    std::filesystem::remove(target, ec);
    if (!bytes) error = "cannot read " + target.string();
    return bytes;
}

}  // namespace quillory
