// Unpacking an archive below a folder: names checked first, every part opened without following
// links, and the bytes counted against the limits while they inflate.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/io/files.hpp"
#include "platform/io/safe_paths.hpp"
#include "platform/io/zip_reader.hpp"

namespace mb {

namespace {

using Parts = std::vector<std::string>;

std::optional<Parts> parts_of(const ZipEntry& entry) {
    std::string_view name = entry.name;
    if (entry.is_folder) name.remove_suffix(1);
    return plain_parts(name);
}

// Entries named as or below a link entry were meant to be written through the link, wherever
// it stands in the archive; they are refused with it.
std::vector<Parts> link_parts(const std::vector<ZipEntry>& entries) {
    std::vector<Parts> links;
    for (const ZipEntry& entry : entries) {
        auto parts = entry.is_link ? parts_of(entry) : std::nullopt;
        if (parts) links.push_back(std::move(*parts));
    }
    return links;
}

bool is_at_or_below(const Parts& parts, const Parts& folder) {
    return parts.size() >= folder.size() && std::equal(folder.begin(), folder.end(), parts.begin());
}

// The parts of the path an entry unpacks to, or none for an entry that must not be unpacked.
std::optional<Parts> target_parts(const ZipEntry& entry, const std::vector<Parts>& links) {
    auto parts = entry.is_link ? std::nullopt : parts_of(entry);
    const bool through_link = parts && std::any_of(links.begin(), links.end(), [&](const Parts& l) {
                                  return is_at_or_below(*parts, l);
                              });
    return through_link ? std::nullopt : parts;
}

// A sound archive states its sizes truly, so stated sizes over a limit refuse it before anything
// is written. Empty when they fit; the inflated bytes are counted again regardless.
std::string stated_breach(const std::vector<ZipEntry>& entries, const ZipLimits& limits) {
    std::uint64_t total = 0;
    for (const ZipEntry& entry : entries) {
        if (entry.size > limits.max_entry_bytes) {
            return entry.name + " states more than " + std::to_string(limits.max_entry_bytes) +
                   " bytes";
        }
        if (entry.size > limits.max_total_bytes - total) {
            return "the archive states more than " + std::to_string(limits.max_total_bytes) +
                   " bytes in all";
        }
        total += entry.size;
    }
    return {};
}

}  // namespace

ZipReader::Inflated ZipReader::unpack_file(std::size_t index, int root,
                                           std::vector<std::string> parts, std::uint64_t limit) {
    const std::string name = std::move(parts.back());
    parts.pop_back();
    const UniqueFd folder = open_folder_below(root, parts, true);
    UniqueFd file = folder.valid() ? create_file_in(folder.get(), name) : UniqueFd();
    if (!file.valid()) return {Outcome::failed, "cannot create the file", 0};
    Inflated result = inflate(index, limit, [&file](std::span<const std::uint8_t> chunk) {
        return write_all(file.get(), chunk);
    });
    if (result.outcome == Outcome::done && !file.close()) result.outcome = Outcome::failed;
    if (result.outcome != Outcome::done) ::unlinkat(folder.get(), name.c_str(), 0);
    return result;
}

IoResult<ZipExtractReport> ZipReader::extract_all(const std::filesystem::path& target) {
    using Result = IoResult<ZipExtractReport>;
    if (!make_folders(target)) return Result::failure("cannot create " + target.string());
    const UniqueFd root = open_folder(target);
    if (!root.valid()) return Result::failure("cannot open " + target.string());
    if (std::string breach = stated_breach(entries_, limits_); !breach.empty()) {
        return Result::failure(std::move(breach));
    }
    const std::vector<Parts> links = link_parts(entries_);
    ZipExtractReport report;
    std::uint64_t inflated = 0;  // over all entries, damaged ones included: each costs the work
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ZipEntry& entry = entries_[i];
        auto parts = target_parts(entry, links);
        bool done = false;
        if (parts && entry.is_folder) {
            done = open_folder_below(root.get(), *parts, true).valid();
        } else if (parts) {
            const std::uint64_t left = limits_.max_total_bytes - inflated;
            const Inflated result = unpack_file(i, root.get(), std::move(*parts),
                                                std::min(limits_.max_entry_bytes, left));
            inflated += result.bytes;
            if (result.outcome == Outcome::over_limit) {
                return Result::failure(entry.name + " " + result.error +
                                       (left < limits_.max_entry_bytes ? " (the archive's limit)"
                                                                       : " (an entry's limit)"));
            }
            done = result.outcome == Outcome::done;
        }
        if (!done) {
            report.skipped.push_back(entry.name);
        } else if (!entry.is_folder) {
            report.written.push_back(entry.name);
        }
    }
    return report;
}

IoResult<ZipExtractReport> ZipReader::install(const std::filesystem::path& target) {
    const std::filesystem::path staging = make_staging_folder(target);
    if (staging.empty()) {
        return IoResult<ZipExtractReport>::failure("cannot create a folder beside " +
                                                   target.string());
    }
    IoResult<ZipExtractReport> report = extract_all(staging);
    if (report && !replace_folder(staging, target)) {
        report = IoResult<ZipExtractReport>::failure("cannot move the unpacked archive to " +
                                                     target.string());
    }
    if (!report) remove_tree(staging);
    return report;
}

}  // namespace mb
