// Unpacking a received pack archive off the frame. The archive comes from the network: it is
// opened and unpacked within the archive reader's caps and within what is left of the pack
// storage, and whatever fails is removed, so a broken or hostile download costs no disk.

#include "online/ql_pack_unpack.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/io/files.hpp"
#include "platform/io/zip_reader.hpp"

namespace marbleton {
namespace {

namespace fs = std::filesystem;

std::uint64_t regular_file_bytes(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) return 0;
    const std::uintmax_t size = entry.file_size(error);
    return error ? 0 : size;
}

// Links are counted as links, never followed.
std::uint64_t bytes_below(const fs::path& folder, const fs::path& left_out) {
    std::uint64_t bytes = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->path() == left_out) {
            it.disable_recursion_pending();
            continue;
        }
        bytes += regular_file_bytes(*it);
    }
    return bytes;
}

std::uint64_t file_bytes(const fs::path& file) {
    std::error_code error;
    return regular_file_bytes(fs::directory_entry(file, error));
}

// Writes the unpacked files out here, off the frame: left to the system, hundreds of megabytes
// of them would be written when the next save flushes its file, and that save runs on the frame.
void flush_to_disk(const fs::path& folder) {
#ifndef __EMSCRIPTEN__
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

}  // namespace

std::uint64_t ql_stored_pack_bytes(const QlPackUnpack& unpack) {
    const fs::path kept = unpack.downloads / (unpack.slug + ".zip");
    return bytes_below(unpack.packs, unpack.packs / unpack.slug) +
           bytes_below(unpack.downloads, kept) - file_bytes(unpack.received);
}

QlUnpackOutcome ql_unpack_pack(const QlPackUnpack& unpack) {
    const auto refuse = [&](QlUnpackOutcome outcome) {
        mb::remove_file(unpack.received);
        return outcome;
    };
    const std::uint64_t archive_bytes = file_bytes(unpack.received);
    const std::uint64_t stored = ql_stored_pack_bytes(unpack);
    if (stored > unpack.storage_bytes || archive_bytes > unpack.storage_bytes - stored)
        return refuse(QlUnpackOutcome::over_storage);
    mb::ZipLimits limits;
    const std::uint64_t room = unpack.storage_bytes - stored - archive_bytes;
    const bool storage_binds = room < limits.max_total_bytes;
    limits.max_total_bytes = std::min(limits.max_total_bytes, room);

    auto archive = mb::ZipReader::open(unpack.received, limits);
    if (!archive) return refuse(QlUnpackOutcome::cannot_open);
    // What an unpack that was cut short left behind goes first.
    if (!mb::make_folders(unpack.packs)) return refuse(QlUnpackOutcome::cannot_unpack);
    mb::remove_stale_temp_files(unpack.packs);
    const auto installed = archive->install(unpack.packs / unpack.slug);
    if (!installed) {
        const bool over = installed.error().find("more than") != std::string::npos;
        return refuse(storage_binds && over ? QlUnpackOutcome::over_storage
                                            : QlUnpackOutcome::cannot_unpack);
    }
    flush_to_disk(unpack.packs);
    std::error_code error;
    fs::rename(unpack.received, unpack.downloads / (unpack.slug + ".zip"), error);
    if (error) mb::remove_file(unpack.received);  // the pack is in; only its copy is lost
    return QlUnpackOutcome::installed;
}

}  // namespace marbleton
