/*
 * Reads one piece of an archive and throws when it is missing or has an unexpected length.
 */
#include "server/packs/streamed_archive.hpp"

#include <stdexcept>

namespace quillory {

std::string StreamedArchive::read(std::size_t offset, std::size_t length) const {
    std::optional<std::string> piece =
        store_.pack_archive_slice(slug_, sha256_, static_cast<std::int64_t>(offset), length);
    // With size 100, offset 90 and length 20 must give 10 bytes.
    if (!piece || piece->size() != std::min(length, size_ - std::min(offset, size_)))
        throw std::runtime_error("the pack " + slug_ + " changed during a download");
    return std::move(*piece);
}

}  // namespace quillory
