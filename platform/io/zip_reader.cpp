// ZIP reading on libzip's read-only API.

#include "platform/io/zip_reader.hpp"

#include <zip.h>

#include <algorithm>
#include <utility>

#include "platform/io/files.hpp"

namespace mb {

namespace {

std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct CloseFile {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

void ZipReader::Discard::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipReader::ZipReader(std::unique_ptr<zip, Discard> archive, std::vector<ZipEntry> entries)
    : archive_(std::move(archive)), entries_(std::move(entries)) {}

IoResult<ZipReader> ZipReader::open(const std::filesystem::path& path) {
    int code = 0;
    std::unique_ptr<zip, Discard> archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) return IoResult<ZipReader>::failure(error_text(code));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<ZipEntry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            return IoResult<ZipReader>::failure(zip_strerror(archive.get()));
        }
        std::string name = stat.name;
        const bool folder = !name.empty() && name.back() == '/';
        entries.push_back({std::move(name), stat.size, folder});
    }
    return ZipReader(std::move(archive), std::move(entries));
}

IoResult<std::vector<std::uint8_t>> ZipReader::read(std::size_t index) {
    using Result = IoResult<std::vector<std::uint8_t>>;
    if (index >= entries_.size()) return Result::failure("no such entry");
    const std::uint64_t size = entries_[index].size;
    if (size > kMaxEntryBytes) return Result::failure("entry too large");
    const std::unique_ptr<zip_file_t, CloseFile> file(zip_fopen_index(archive_.get(), index, 0));
    if (!file) return Result::failure(zip_strerror(archive_.get()));
    // Read to the end rather than trusting the size field; a corrupt one shows as a mismatch.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= kMaxEntryBytes) break;
            bytes.resize(std::min<std::size_t>(kMaxEntryBytes, bytes.size() + 64 * 1024));
        }
        const zip_int64_t n = zip_fread(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) return Result::failure(zip_file_strerror(file.get()));
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled != size) return Result::failure("entry size does not match its data");
    bytes.resize(filled);
    return bytes;
}

IoResult<std::vector<std::uint8_t>> ZipReader::read(std::string_view name) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [name](const ZipEntry& entry) { return entry.name == name; });
    if (it == entries_.end()) return IoResult<std::vector<std::uint8_t>>::failure("no such entry");
    return read(static_cast<std::size_t>(it - entries_.begin()));
}

IoResult<ZipExtractReport> ZipReader::extract_all(const std::filesystem::path& target) {
    if (!make_folders(target)) {
        return IoResult<ZipExtractReport>::failure("cannot create " + target.string());
    }
    ZipExtractReport report;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ZipEntry& entry = entries_[i];
        const std::filesystem::path path = path_below(target, entry.name);
        bool done = false;
        if (!path.empty() && path != target) {
            if (entry.is_folder) {
                done = make_folders(path);
            } else {
                const auto bytes = read(i);
                done = bytes && make_folders(path.parent_path()) && write_file(path, bytes.value());
            }
        }
        if (!done) {
            report.skipped.push_back(entry.name);
        } else if (!entry.is_folder) {
            report.written.push_back(entry.name);
        }
    }
    return report;
}

}  // namespace mb
