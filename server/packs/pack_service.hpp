#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/packs/archive_cache.hpp"
#include "server/packs/streamed_archive.hpp"
#include "server/store/store.hpp"

namespace quillory {

struct PackDownload {
    Archive archive;                                  // a pack small enough to share from memory,
    std::shared_ptr<const StreamedArchive> streamed;  // or one read piece by piece
    std::string sha256;
};

// The account's library, an app's catalogue and the archive downloads, with the age rule.
class PackService {
  public:
    static constexpr std::size_t kCacheBytes = 256u << 20;
    static constexpr std::size_t kStreamedAboveBytes = 32u << 20;
    explicit PackService(Store& store) : store_(store), cache_(kCacheBytes) {}

    // The account's packs as the store read them with its session, and an app's catalogue,
    // as the answers' JSON text.
    std::string library(const User& user, const std::vector<PackInfo>& owned,
                        std::int64_t now) const;
    std::string catalogue(const std::string& app_slug, const std::optional<User>& user,
                          std::int64_t now);
    // A free pack, or one granted to the account, that the account's age allows.
    PackDownload download(const User& user, const std::string& slug, std::int64_t now);

  private:
    Store& store_;
    ArchiveCache cache_;
};

}  // namespace quillory
