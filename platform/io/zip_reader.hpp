#pragma once
// Reading ZIP archives through libzip: the entry list, one entry's bytes, or the whole archive
// unpacked into a folder. Errors come back as values; a truncated or corrupt archive is an error,
// never a crash. Archives come from outside, so everything is bounded: entries are inflated in
// chunks and counted as they come (the sizes an archive states are never trusted nor reserved),
// and unpacking never writes outside its target folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/io_result.hpp"

struct zip;

namespace mb {

// What one archive may hold and unpack. The defaults fit the picture packs the game installs (a
// few hundred pictures of a few megabytes, the largest packs some tens of megabytes) with a wide
// margin, yet bound what a hostile archive can cost: the entry list is held in memory, read()
// holds one entry in memory, and an unpack takes at most max_total_bytes of disk.
struct ZipLimits {
    std::uint64_t max_entries = 4096;
    std::uint64_t max_entry_bytes = 64ull << 20;
    std::uint64_t max_total_bytes = 512ull << 20;
};

struct ZipEntry {
    std::string name;        // as stored, "/" separated; folders end with "/"
    std::uint64_t size = 0;  // unpacked bytes, as the archive states them
    bool is_folder = false;
    bool is_link = false;  // a symbolic link by its Unix attributes; never unpacked
};

struct ZipExtractReport {
    std::vector<std::string> written;  // files written, by entry name, in archive order
    std::vector<std::string> skipped;  // unsafe names and entries that could not be written
};

class ZipReader {
  public:
    // Fails for an archive that cannot be read or holds more than limits.max_entries entries.
    static IoResult<ZipReader> open(const std::filesystem::path& path, ZipLimits limits = {});

    // In archive order.
    const std::vector<ZipEntry>& entries() const { return entries_; }

    // One entry's bytes; fails when it inflates to more than max_entry_bytes or is damaged.
    IoResult<std::vector<std::uint8_t>> read(std::size_t index);
    IoResult<std::vector<std::uint8_t>> read(std::string_view name);

    // Writes every safe file entry below target (created with its parents as needed) and
    // creates the folder entries. Unsafe names (absolute, drive letters, "..", ".", empty parts,
    // backslashes, colons), link entries, entries that meet a link already in target, and
    // damaged or unwritable entries are skipped and listed; the rest is still unpacked. Fails
    // as a whole when the target cannot be made or the archive goes over a limit; the files
    // written before the breach then stay (install() leaves nothing).
    IoResult<ZipExtractReport> extract_all(const std::filesystem::path& target);

    // extract_all() into a staging folder beside target, then moved into place in one step,
    // replacing an existing target folder whole. When it fails, target is as it was and
    // nothing of the archive is left.
    IoResult<ZipExtractReport> install(const std::filesystem::path& target);

  private:
    struct Discard {
        void operator()(zip* archive) const;
    };
    ZipReader(std::unique_ptr<zip, Discard> archive, std::vector<ZipEntry> entries,
              ZipLimits limits);

    enum class Outcome { done, failed, over_limit };
    struct Inflated {
        Outcome outcome = Outcome::done;
        std::string error;
        std::uint64_t bytes = 0;  // inflated, whatever the outcome
    };
    using Sink = std::function<bool(std::span<const std::uint8_t>)>;
    // Feeds an entry to sink in chunks as it inflates; stops with over_limit as soon as more
    // than limit bytes have come, and fails when sink does or the data is damaged.
    Inflated inflate(std::size_t index, std::uint64_t limit, const Sink& sink);
    // Writes a file entry to parts below the folder open as root; no part of it stays when
    // that fails.
    Inflated unpack_file(std::size_t index, int root, std::vector<std::string> parts,
                         std::uint64_t limit);

    std::unique_ptr<zip, Discard> archive_;
    std::vector<ZipEntry> entries_;
    ZipLimits limits_;
};

}  // namespace mb
