#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/store/store.hpp"

namespace quillory {

// What one account may keep: the room a free account can take is saves × versions × bytes.
struct SavePolicy {
    std::size_t max_save_bytes = 256 * 1024;  // of a stored save, the same as of an upload
    int versions_kept = 10;                   // per save, for an operator's restore
    int saves_per_account = 8;                // one per app
    std::int64_t uploads_per_window = 30;     // per account, in the rate limits' windows
    std::int64_t window_seconds = 60;
};

// Cloud saves: one per account and app, the last few versions kept.
class SaveService {
  public:
    SaveService(Store& store, SavePolicy policy) : store_(store), policy_(policy) {}

    // The answer to GET /save, from the newest stored version (the store reads it together
    // with the session).
    static nlohmann::json answer(const std::string& app_slug,
                                 const std::optional<SaveVersion>& latest);
    nlohmann::json post(const User& user, const nlohmann::json& body, std::int64_t now);

  private:
    Store& store_;
    SavePolicy policy_;
    // Uploads of one account in this process take turns, so that a burst from one account
    // queues instead of merging again and again against itself; across processes the store's
    // version check alone keeps them apart. Accounts share a turn only by their ids' remainder.
    static constexpr std::size_t kTurns = 256;
    std::array<std::mutex, kTurns> turns_;
};

// Puts an older version back as the newest one, without merging and without dropping any
// version (the service's setting trims them at the next upload). Returns false when the
// version is not kept.
bool restore_save(Store& store, std::int64_t user_id, const std::string& app_slug,
                  std::int64_t version, std::int64_t now);

}  // namespace quillory
