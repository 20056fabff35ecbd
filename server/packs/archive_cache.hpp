#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillory {

using Archive = std::shared_ptr<const std::string>;

// Pack archives by their SHA-256. The key is the content, so a cached archive can never be
// stale: replacing a pack changes its hash. Bounded in bytes; when full it starts afresh.
class ArchiveCache {
  public:
    explicit ArchiveCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}
    // The cached archive, or the one `load` gives (nullopt when there is none).
    std::optional<Archive> get(const std::string& sha256,
                               const std::function<std::optional<std::string>()>& load);

  private:
    std::size_t max_bytes_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, Archive> archives_;
    std::mutex mutex_;
};

}  // namespace quillory
