/*
 * Answers a request from memory or runs the caller's load with the mutex released, so a slow load
 * holds up no other hash. The first request for a missing hash registers a shared future under the
 * lock, and later ones wait on it and receive the same archive, nullopt or exception.
 */
#include "server/packs/archive_cache.hpp"

namespace quillory {

std::optional<Archive> ArchiveCache::get(const std::string& sha256,
                                         const std::function<std::optional<std::string>()>& load) {
    std::promise<std::optional<Archive>> done;
    {
        std::unique_lock lock(mutex_);
        if (auto found = archives_.find(sha256); found != archives_.end()) return found->second;
        if (auto pending = loading_.find(sha256); pending != loading_.end()) {
            // A copy, since the loader erases the map entry while this thread waits unlocked.
            const Loading loading = pending->second;
            lock.unlock();
            return loading.get();
        }
        loading_.emplace(sha256, done.get_future().share());
    }
    try {
        return load_once(sha256, load, done);
    } catch (...) {
        done.set_exception(std::current_exception());
        const std::lock_guard lock(mutex_);
        loading_.erase(sha256);
        throw;
    }
}

std::optional<Archive> ArchiveCache::load_once(
    const std::string& sha256, const std::function<std::optional<std::string>()>& load,
    std::promise<std::optional<Archive>>& done) {
    std::optional<std::string> loaded = load();
    std::optional<Archive> archive;
    if (loaded) archive = std::make_shared<const std::string>(std::move(*loaded));
    {
        const std::lock_guard lock(mutex_);
        loading_.erase(sha256);
        if (archive && (*archive)->size() <= max_bytes_) {
            // With a bound of 100 bytes and 80 held, a 30-byte archive empties the map and then
            // counts alone. Archives already handed out live on through their shared pointers.
            if (bytes_ + (*archive)->size() > max_bytes_) {
                archives_.clear();
                bytes_ = 0;
            }
            if (archives_.emplace(sha256, *archive).second) bytes_ += (*archive)->size();
        }
    }
    done.set_value(archive);
    return archive;
}

}  // namespace quillory
