#include "server/packs/pack_service.hpp"

#include "server/accounts/account_rules.hpp"
#include "server/service_error.hpp"

namespace quillory {

namespace {

nlohmann::json entries(const std::vector<PackInfo>& packs, const std::optional<User>& user,
                       std::int64_t now) {
    nlohmann::json list = nlohmann::json::array();
    for (const PackInfo& pack : packs) {
        const bool allowed =
            pack.min_age <= 0 || (user && age_allows(user->birthdate, pack.min_age, now));
        list.push_back({{"slug", pack.slug},
                        {"title", pack.title},
                        {"app_slug", pack.app_slug},
                        {"age_allowed", allowed},
                        {"min_age", pack.min_age},
                        {"free", pack.free},
                        {"size", pack.size},
                        {"sha256", pack.sha256}});
    }
    return list;
}

}  // namespace

nlohmann::json PackService::library(const User& user, const std::vector<PackInfo>& owned,
                                    std::int64_t now) const {
    return {{"ok", true}, {"owned_packs", entries(owned, user, now)}};
}

nlohmann::json PackService::catalogue(const std::string& app_slug, const std::optional<User>& user,
                                      std::int64_t now) {
    if (app_slug.empty()) throw ServiceError(400, "Name the app of the catalogue.");
    return {{"ok", true},
            {"app_slug", app_slug},
            {"packs", entries(store_.packs_of_app(app_slug), user, now)}};
}

PackDownload PackService::download(const User& user, const std::string& slug, std::int64_t now) {
    if (slug.empty()) throw ServiceError(400, "Name the pack to download.");
    const std::optional<PackInfo> pack = store_.pack(slug);
    if (!pack) throw ServiceError(404, "There is no such pack.");
    if (!age_allows(user.birthdate, pack->min_age, now))
        throw ServiceError(403, "This pack is not available for your age.");
    if (!pack->free && !store_.owns(user.id, slug))
        throw ServiceError(403, "This pack is not in your library.");
    const std::optional<Archive> archive =
        cache_.get(pack->sha256, [&] { return store_.pack_archive(slug); });
    if (!archive) throw ServiceError(404, "There is no such pack.");
    return {*archive, pack->sha256};
}

}  // namespace quillory
