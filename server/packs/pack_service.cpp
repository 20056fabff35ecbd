/*
 * Writes pack lists as JSON text and hands out archives. Both lists go through the same writer,
 * which marks each pack with whether the user's age allows it instead of leaving it out; a
 * download enforces that rule and ownership. Small archives come from the shared cache and large
 * ones as a reader over the store.
 */
#include "server/packs/pack_service.hpp"

#include "server/accounts/account_rules.hpp"
#include "server/json_text.hpp"
#include "server/service_error.hpp"

namespace quillory {

namespace {

// One pack's object with its members in the sorted order nlohmann writes objects in.
void write_entry(JsonText& out, const PackInfo& pack, bool allowed) {
    // The keys and their order are written out by hand, so a new member has to go in at its
    // alphabetical place to keep the text equal to a dump.
    out.raw("{\"age_allowed\":").boolean(allowed);
    out.raw(",\"app_slug\":").string(pack.app_slug);
    out.raw(",\"free\":").boolean(pack.free);
    out.raw(",\"min_age\":").integer(pack.min_age);
    out.raw(",\"sha256\":").string(pack.sha256);
    out.raw(",\"size\":").integer(pack.size);
    out.raw(",\"slug\":").string(pack.slug);
    out.raw(",\"title\":").string(pack.title).raw("}");
}

void write_entries(JsonText& out, const std::vector<PackInfo>& packs,
                   const std::optional<User>& user, std::int64_t now) {
    out.raw("[");
    for (const PackInfo& pack : packs) {
        // A pack without a minimum age is open to visitors who are not signed in; with one, they
        // get false.
        const bool allowed =
            pack.min_age <= 0 || (user && age_allows(user->birthdate, pack.min_age, now));
        // Comparing addresses finds the first element, which alone has no comma before it.
        if (&pack != packs.data()) out.raw(",");
        write_entry(out, pack, allowed);
    }
    out.raw("]");
}

}  // namespace

std::string PackService::library(const User& user, const std::vector<PackInfo>& owned,
                                 std::int64_t now) const {
    JsonText out;
    out.raw("{\"ok\":true,\"owned_packs\":");
    write_entries(out, owned, user, now);
    return out.raw("}").take();
}

std::string PackService::catalogue(const std::string& app_slug, const std::optional<User>& user,
                                   std::int64_t now) {
    if (app_slug.empty()) throw ServiceError(400, "Name the app of the catalogue.");
    JsonText out;
    out.raw("{\"app_slug\":").string(app_slug).raw(",\"ok\":true,\"packs\":");
    write_entries(out, store_.packs_of_app(app_slug), user, now);
    return out.raw("}").take();
}

PackDownload PackService::download(const User& user, const std::string& slug, std::int64_t now) {
    if (slug.empty()) throw ServiceError(400, "Name the pack to download.");
    const std::optional<PackInfo> pack = store_.pack(slug);
    if (!pack) throw ServiceError(404, "There is no such pack.");
    // Tested before ownership, so a pack in the library is still refused when the age does not
    // allow it.
    if (!age_allows(user.birthdate, pack->min_age, now))
        throw ServiceError(403, "This pack is not available for your age.");
    if (!pack->free && !store_.owns(user.id, slug))
        throw ServiceError(403, "This pack is not in your library.");
    // A pack of exactly 32 MiB still goes through the cache; one byte more is streamed. Just one
    // of the two pointers in the result is set.
    if (static_cast<std::size_t>(pack->size) > kStreamedAboveBytes)
        return {nullptr,
                std::make_shared<const StreamedArchive>(store_, slug, pack->sha256,
                                                        static_cast<std::size_t>(pack->size)),
                pack->sha256};
    // The store is read only on a cache miss. The pack may have been removed since its row was
    // read, and then the load gives nullopt and the answer is a 404.
    const std::optional<Archive> archive =
        cache_.get(pack->sha256, [&] { return store_.pack_archive(slug); });
    if (!archive) throw ServiceError(404, "There is no such pack.");
    return {*archive, nullptr, pack->sha256};
}

}  // namespace quillory
