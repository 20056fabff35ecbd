#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/saves/upload_queues.hpp"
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
    // Answers one turn of an account's uploads: the rate limit checked once for all of them,
    // then one write per save they go to.
    void write_turn(std::int64_t user_id, std::vector<QueuedUpload*>& turn);
    void write_save(std::int64_t user_id, const std::vector<QueuedUpload*>& uploads,
                    std::int64_t now, const Store::SaveLimits& limits);

    Store& store_;
    SavePolicy policy_;
    UploadQueues queues_;
};

// Puts an older version back as the newest one, without merging and without dropping any
// version (the service's setting trims them at the next upload). Returns false when the
// version is not kept.
bool restore_save(Store& store, std::int64_t user_id, const std::string& app_slug,
                  std::int64_t version, std::int64_t now);

}  // namespace quillory
