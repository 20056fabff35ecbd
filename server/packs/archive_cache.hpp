#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillory {

using Archive = std::shared_ptr<const std::string>;

// Pack archives by their SHA-256. The key is the content, so a cached archive can never be
// stale: replacing a pack changes its hash. Bounded in bytes; when full it starts afresh.
// One load per archive at a time: the requests that want it meanwhile wait for that load.
class ArchiveCache {
  public:
    explicit ArchiveCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}
    // The cached archive, or the one `load` gives (nullopt when there is none).
    std::optional<Archive> get(const std::string& sha256,
                               const std::function<std::optional<std::string>()>& load);

  private:
    using Loading = std::shared_future<std::optional<Archive>>;
    std::optional<Archive> load_once(const std::string& sha256,
                                     const std::function<std::optional<std::string>()>& load,
                                     std::promise<std::optional<Archive>>& done);

    std::size_t max_bytes_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, Archive> archives_;
    std::unordered_map<std::string, Loading> loading_;
    std::mutex mutex_;
};

}  // namespace quillory
