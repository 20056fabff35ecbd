/*
 * Takes uploads from request to stored version. post checks the body and queues it per user; the
 * queue hands back a turn of uploads, which write_turn splits by app and write_save merges into
 * one store write per app. Results return through each QueuedUpload, as an answer or an error, and
 * post reads them once the queue is done. Restoring an old version bypasses the queue and the
 * merge.
 */
#include "server/saves/save_service.hpp"

#include <algorithm>
#include <exception>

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
    // No save yet is a success without a save member, not an error.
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
    // The turn holds pointers to this local object, so submit must not return before the upload
    // has its answer or error.
    QueuedUpload upload{app_slug, *save, now};
    queues_.submit(user.id, upload, [this](std::int64_t user_id, std::vector<QueuedUpload*>& turn) {
        write_turn(user_id, turn);
    });
    if (upload.error) std::rethrow_exception(upload.error);
    return std::move(*upload.answer);
}

void SaveService::write_turn(std::int64_t user_id, std::vector<QueuedUpload*>& turn) {
    std::int64_t now = 0;
    // The whole turn shares its latest arrival time, which then serves for the rate window and the
    // stored time.
    for (const QueuedUpload* upload : turn) now = std::max(now, upload->now);
    // Counted like the sign-in limits, in the store's fixed windows, but read with the newest
    // version and counted in the save's own write.
    const std::int64_t window_start = now - now % policy_.window_seconds;
    const Store::SaveLimits limits{policy_.versions_kept, policy_.saves_per_account,
                                   "save:account:" + std::to_string(user_id), window_start};
    // In the order they came, one save after the other (one app's, nearly always); each
    // write's count includes the ones before it.
    std::vector<QueuedUpload*> left = turn;
    // Uploads for apps A, B, A become one write for both A and then one for B. Each round takes
    // out at least the front upload, so the loop ends.
    while (!left.empty()) {
        const std::string& app_slug = left.front()->app_slug;
        std::vector<QueuedUpload*> same_save;
        std::vector<QueuedUpload*> others;
        for (QueuedUpload* upload : left)
            (upload->app_slug == app_slug ? same_save : others).push_back(upload);
        write_save(user_id, same_save, now, limits);
        left.swap(others);
    }
}

void SaveService::write_save(std::int64_t user_id, const std::vector<QueuedUpload*>& uploads,
                             std::int64_t now, const Store::SaveLimits& limits) {
    // Each upload within the rate limit merges into the result of the ones before it; one the
    // merge refuses (a save that cannot fit) leaves it as it was and gets its own error.
    std::vector<std::exception_ptr> refused(uploads.size());
    bool none_merged = false;
    // Runs inside put_save, which supplies the newest stored text and the uploads already counted
    // in this window.
    const auto merge = [&](const std::optional<std::string>& stored, std::int64_t hits) {
        nlohmann::json state = stored ? nlohmann::json::parse(*stored) : nlohmann::json();
        Store::MergedSave merged{{}, 0};
        for (std::size_t i = 0; i < uploads.size(); ++i) {
            // Cleared first, so that running the merge again would not keep an error from an
            // earlier run.
            refused[i] = nullptr;
            try {
                // With a limit of 10 and 8 hits, two more uploads merge and a third gets the 429.
                // A refused upload does not add to the count.
                if (hits + merged.uploads >= policy_.uploads_per_window)
                    throw ServiceError(
                        429, "Too many saves. Please wait a little and try again.",
                        static_cast<int>(limits.window_start + policy_.window_seconds - now));
                // Works on a separate value, because fit_save may throw; state moves on only after
                // the result fits, so the next upload builds on the last good one.
                nlohmann::json next = merge_save(state, uploads[i]->save);
                merged.body = fit_save(next, policy_.max_save_bytes);
                state = std::move(next);
                ++merged.uploads;
            } catch (...) {
                refused[i] = std::current_exception();
            }
        }
        none_merged = merged.uploads == 0;
        // Throwing leaves the store with no body to write. Which error is thrown does not matter,
        // since the catch below gives each upload its own.
        if (none_merged) std::rethrow_exception(refused.back());
        return merged;
    };
    std::optional<std::int64_t> version;
    try {
        version = store_.put_save(user_id, uploads.front()->app_slug, merge, now, limits);
    } catch (...) {
        for (std::size_t i = 0; i < uploads.size(); ++i)
            uploads[i]->error = none_merged ? refused[i] : std::current_exception();
        return;
    }
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        // A refusal comes first, because an upload can be refused while others in the same write
        // succeed. Those that merged share one version number.
        if (refused[i])
            uploads[i]->error = refused[i];
        else if (!version)
            uploads[i]->error = std::make_exception_ptr(ServiceError(
                403, "This account already keeps " + std::to_string(policy_.saves_per_account) +
                         " saves, the most it may."));
        else
            uploads[i]->answer = {{"ok", true}, {"version", *version}, {"stored_at", now}};
    }
}

// Looks the version up in the kept history and returns false when it is not there.
bool restore_save(Store& store, std::int64_t user_id, const std::string& app_slug,
                  std::int64_t version, std::int64_t now) {
    for (const SaveVersion& kept : store.save_history(user_id, app_slug)) {
        if (kept.version != version) continue;
        store.put_save(user_id, app_slug,
                       [&](const std::optional<std::string>&, std::int64_t) {
                           // Ignores the current save, since a merge would bring back the higher
                           // level and the longer lists. The zero keeps a restore from counting as
                           // an upload.
                           return Store::MergedSave{kept.body, 0};
                       },
                       now, {});
        return true;
    }
    return false;
}

}  // namespace quillory
