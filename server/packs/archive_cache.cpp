#include "server/packs/archive_cache.hpp"

namespace quillory {

std::optional<Archive> ArchiveCache::get(const std::string& sha256,
                                         const std::function<std::optional<std::string>()>& load) {
    {
        const std::lock_guard lock(mutex_);
        if (auto found = archives_.find(sha256); found != archives_.end()) return found->second;
    }
    std::optional<std::string> loaded = load();
    if (!loaded) return std::nullopt;
    Archive archive = std::make_shared<const std::string>(std::move(*loaded));
    const std::lock_guard lock(mutex_);
    if (archive->size() > max_bytes_) return archive;
    if (bytes_ + archive->size() > max_bytes_) {
        archives_.clear();
        bytes_ = 0;
    }
    if (archives_.emplace(sha256, archive).second) bytes_ += archive->size();
    return archive;
}

}  // namespace quillory
