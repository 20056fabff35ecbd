#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/store/store.hpp"

namespace quillory {

// Cloud saves: one per account and app, the last kKeptVersions kept for an operator's restore.
class SaveService {
  public:
    static constexpr int kKeptVersions = 20;
    explicit SaveService(Store& store) : store_(store) {}

    // The answer to GET /save, from the newest stored version (the store reads it together
    // with the session).
    static nlohmann::json answer(const std::string& app_slug,
                                 const std::optional<SaveVersion>& latest);
    nlohmann::json post(const User& user, const nlohmann::json& body, std::int64_t now);

  private:
    Store& store_;
};

// Puts an older version back as the newest one, without merging. Returns false when the
// version is not kept.
bool restore_save(Store& store, std::int64_t user_id, const std::string& app_slug,
                  std::int64_t version, std::int64_t now);

}  // namespace quillory
