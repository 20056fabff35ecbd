#pragma once
// Reading ZIP archives through libzip: the entry list, one entry's bytes, or the whole archive
// unpacked into a folder. Errors come back as values. Unpacking never writes outside the target
// folder: entries with absolute names or ".." parts that climb out are skipped and reported.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/io_result.hpp"

struct zip;

namespace mb {

struct ZipEntry {
    std::string name;        // as stored, "/" separated; folders end with "/"
    std::uint64_t size = 0;  // unpacked bytes
    bool is_folder = false;
};

struct ZipExtractReport {
    std::vector<std::string> written;  // files written, by entry name, in archive order
    std::vector<std::string> skipped;  // unsafe names and entries that could not be written
};

class ZipReader {
  public:
    // Entries larger than this are refused rather than read into memory (a corrupt or hostile
    // size field must not exhaust memory).
    static constexpr std::uint64_t kMaxEntryBytes = 512ull << 20;

    static IoResult<ZipReader> open(const std::filesystem::path& path);

    // In archive order.
    const std::vector<ZipEntry>& entries() const { return entries_; }

    IoResult<std::vector<std::uint8_t>> read(std::size_t index);
    IoResult<std::vector<std::uint8_t>> read(std::string_view name);

    // Writes every safe file entry below target (created with its parents as needed) and
    // creates the folder entries. Fails only when the target folder cannot be made; single
    // entries that fail are listed as skipped and the rest is still unpacked.
    IoResult<ZipExtractReport> extract_all(const std::filesystem::path& target);

  private:
    struct Discard {
        void operator()(zip* archive) const;
    };
    ZipReader(std::unique_ptr<zip, Discard> archive, std::vector<ZipEntry> entries);

    std::unique_ptr<zip, Discard> archive_;
    std::vector<ZipEntry> entries_;
};

}  // namespace mb
