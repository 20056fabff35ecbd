// ZIP reading on libzip's read-only API.

#include "platform/io/zip_reader.hpp"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <utility>

#include "platform/base/file_to_read.hpp"
#include "platform/io/libzip_symbols.hpp"
#include "platform/io/unique_fd.hpp"

namespace mb {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Only called once open() has found the library.
const LibzipSymbols& libzip() {
    return *libzip_symbols();
}

// The message is copied into a string before error_fini, which may free the text it points to.
std::string error_text(int code) {
    zip_error_t error;
    libzip().error_init_with_code(&error, code);
    std::string text = libzip().error_strerror(&error);
    libzip().error_fini(&error);
    return text;
}

// Lets unique_ptr close an entry on every way out of inflate().
struct CloseFile {
    void operator()(zip_file_t* file) const { libzip().fclose(file); }
};

bool is_link_entry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (libzip().file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    // Unix hosts keep the file mode in the upper 16 bits: 0xA1FF0000 shifts to 0xA1FF, and masking
    // with S_IFMT leaves 0xA000, which is S_IFLNK.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

// Discarding closes the archive without writing any changes back.
void ZipReader::Discard::operator()(zip* archive) const {
    libzip().discard(archive);
}

ZipReader::ZipReader(std::unique_ptr<zip, Discard> archive, std::vector<ZipEntry> entries,
                     ZipLimits limits)
    : archive_(std::move(archive)), entries_(std::move(entries)), limits_(limits) {}

// Lists all entries up front, so later calls use entries_ for names, sizes and link flags and go
// back to libzip only for data.
IoResult<ZipReader> ZipReader::open(const std::filesystem::path& path, ZipLimits limits) {
    // Opened here rather than by libzip, which would wait for ever on a planted pipe.
    if (!libzip_symbols()) return IoResult<ZipReader>::failure("libzip cannot be loaded");
    // Owns the descriptor until fdopen succeeds, so the early returns close it; keeping it any
    // longer would close it twice.
    UniqueFd fd(open_file_to_read(path));
    if (!fd.valid()) return IoResult<ZipReader>::failure(error_text(ZIP_ER_OPEN));
    int code = 0;
    std::unique_ptr<zip, Discard> archive(libzip().fdopen(fd.get(), 0, &code));
    if (!archive) return IoResult<ZipReader>::failure(error_text(code));
    (void)fd.release();  // libzip closes it with the archive
    const zip_int64_t count = libzip().get_num_entries(archive.get(), 0);
    // The sign is tested first, since a negative count would turn huge in the cast. The check also
    // bounds the reserve below.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries) {
        return IoResult<ZipReader>::failure("the archive holds more than " +
                                            std::to_string(limits.max_entries) + " entries");
    }
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        // libzip flags which fields it filled in; name and size are both used below, so an entry
        // lacking either fails the whole open.
        if (libzip().stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            return IoResult<ZipReader>::failure(libzip().strerror(archive.get()));
        }
        std::string name = stat.name;
        const bool folder = !name.empty() && name.back() == '/';
        // Every entry is pushed, folders and links too, so a position in entries_ is also libzip's
        // index, which inflate() relies on. The folder flag is worked out earlier because the name
        // is moved from here.
        entries.push_back({std::move(name), stat.size, folder, is_link_entry(archive.get(), i)});
    }
    return ZipReader(std::move(archive), std::move(entries), limits);
}

// Shared by read(), which collects the chunks in memory, and unpack_file(), which writes them to
// disk. The index must be within entries_, as it is used unchecked. The byte count is returned on
// failure too, so that extract_all() can charge it to the archive's total.
ZipReader::Inflated ZipReader::inflate(std::size_t index, std::uint64_t limit, const Sink& sink) {
    const std::unique_ptr<zip_file_t, CloseFile> file(
        libzip().fopen_index(archive_.get(), index, 0));
    if (!file) return {Outcome::failed, libzip().strerror(archive_.get()), 0};
    std::array<std::uint8_t, kChunkBytes> chunk;
    std::uint64_t inflated = 0;
    for (;;) {
        // Negative means damaged data, zero the end of the entry. The checksum can only be judged
        // at the end, so stopping early would miss a mismatch.
        const zip_int64_t n = libzip().fread(file.get(), chunk.data(), chunk.size());
        if (n < 0) return {Outcome::failed, libzip().file_strerror(file.get()), inflated};
        if (n == 0) break;
        inflated += static_cast<std::uint64_t>(n);
        // Tested before the sink runs, so the sink never gets more than limit bytes, though the
        // count can pass it by up to a chunk. With a limit of 100000 and two full reads of 65536,
        // the sink sees the first, then 131072 ends the loop.
        if (inflated > limit) {
            return {Outcome::over_limit, "unpacks to more than " + std::to_string(limit) + " bytes",
                    inflated};
        }
        // The span points into the buffer the next read overwrites, so a sink has to use or copy
        // the bytes before it returns.
        if (!sink(std::span(chunk.data(), static_cast<std::size_t>(n)))) {
            return {Outcome::failed, "cannot store the entry", inflated};
        }
    }
    // Read to the end rather than trusting the size field; a corrupt one shows as a mismatch.
    if (inflated != entries_[index].size) {
        return {Outcome::failed, "entry size does not match its data", inflated};
    }
    return {Outcome::done, {}, inflated};
}

IoResult<std::vector<std::uint8_t>> ZipReader::read(std::size_t index) {
    using Result = IoResult<std::vector<std::uint8_t>>;
    if (index >= entries_.size()) return Result::failure("no such entry");
    // Grows with the bytes that come, never with the size the archive states.
    std::vector<std::uint8_t> bytes;
    // Only the per-entry limit applies here; the archive's total is counted in extract_all()
    // alone.
    const Inflated inflated =
        inflate(index, limits_.max_entry_bytes, [&bytes](std::span<const std::uint8_t> chunk) {
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            return true;
        });
    // The bytes gathered so far are dropped, so a caller never gets part of an entry.
    if (inflated.outcome != Outcome::done) return Result::failure(inflated.error);
    return bytes;
}

IoResult<std::vector<std::uint8_t>> ZipReader::read(std::string_view name) {
    // An exact match on the stored name, so a folder needs its final "/". Where names repeat, the
    // first in archive order wins; the others can be read by index.
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [name](const ZipEntry& entry) { return entry.name == name; });
    if (it == entries_.end()) return IoResult<std::vector<std::uint8_t>>::failure("no such entry");
    return read(static_cast<std::size_t>(it - entries_.begin()));
}

}  // namespace mb
