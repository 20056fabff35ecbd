#include "server/saves/save_service.hpp"

#include "server/json_fields.hpp"
#include "server/saves/save_cap.hpp"
#include "server/saves/save_merge.hpp"

namespace quillory {

namespace {
void check_app(const std::string& app_slug) {
    if (app_slug.empty()) throw ServiceError(400, "Name the app of the save.");
}
}  // namespace

nlohmann::json SaveService::answer(const std::string& app_slug,
                                   const std::optional<SaveVersion>& latest) {
    check_app(app_slug);
    if (!latest) return {{"ok", true}};
    return {{"ok", true},
            {"save", nlohmann::json::parse(latest->body)},
            {"version", latest->version},
            {"stored_at", latest->created_at}};
}

nlohmann::json SaveService::post(const User& user, const nlohmann::json& body, std::int64_t now) {
    const std::string app_slug = text_member(body, "app_slug", true);
    check_app(app_slug);
    const auto save = body.find("save");
    if (save == body.end()) throw ServiceError(400, "Missing save.");
    if (!save->is_object()) throw ServiceError(400, "save must be an object.");
    const std::lock_guard turn(turns_[static_cast<std::size_t>(user.id) % kTurns]);
    // Counted like the sign-in limits, in the store's fixed windows, but read here and counted
    // in the save's own write: an upload costs one write transaction, not three.
    const std::int64_t window_start = now - now % policy_.window_seconds;
    const std::string bucket = "save:account:" + std::to_string(user.id);
    if (store_.hits(bucket, window_start) >= policy_.uploads_per_window)
        throw ServiceError(429, "Too many saves. Please wait a little and try again.",
                           static_cast<int>(window_start + policy_.window_seconds - now));
    const std::optional<std::int64_t> version = store_.put_save(
        user.id, app_slug,
        [&](const std::optional<std::string>& stored) {
            return fitted_save_text(
                merge_save(stored ? nlohmann::json::parse(*stored) : nlohmann::json(), *save),
                policy_.max_save_bytes);
        },
        now, {policy_.versions_kept, policy_.saves_per_account, bucket, window_start});
    if (!version)
        throw ServiceError(403, "This account already keeps " +
                                    std::to_string(policy_.saves_per_account) +
                                    " saves, the most it may.");
    return {{"ok", true}, {"version", *version}, {"stored_at", now}};
}

bool restore_save(Store& store, std::int64_t user_id, const std::string& app_slug,
                  std::int64_t version, std::int64_t now) {
    for (const SaveVersion& kept : store.save_history(user_id, app_slug)) {
        if (kept.version != version) continue;
        store.put_save(user_id, app_slug,
                       [&](const std::optional<std::string>&) { return kept.body; }, now, {});
        return true;
    }
    return false;
}

}  // namespace quillory
