// The account's pack library and the game's catalogue: their packs join the image pack
// registry, and every pack without pictures is downloaded, one archive at a time through the
// single request slot.

#include <algorithm>
#include <string>
#include <utility>

#include "online/ql_pack_slug.hpp"
#include "online/ql_text.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

using mb::Json;

// A library or catalogue is read up to this many packs, far more than any account or game has:
// a longer list is cut, so that one answer cannot hold the game for seconds.
constexpr std::size_t kMaxServicePacks = 2000;

// Entries applied in one frame: registering a pack looks its folder up, and a few thousand of
// them at once would hold a frame far beyond its budget.
constexpr std::size_t kPackEntriesPerFrame = 100;

// The pack entries (objects) of a list member of an answer, the first kMaxServicePacks of the
// list; none when the member is missing or not a list.
std::vector<Json> pack_entries(const Json& answer, const char* key) {
    std::vector<Json> entries;
    const Json* list = mb::json_member(answer, key);
    if (!list || !list->is_array()) return entries;
    const std::size_t read = std::min(list->size(), kMaxServicePacks);
    for (std::size_t i = 0; i < read; ++i) {
        if ((*list)[i].is_object()) entries.push_back((*list)[i]);
    }
    return entries;
}

// The entry's slug, cleaned, or empty when it could not name a pack folder.
std::string entry_slug(const Json& entry) {
    const std::string slug = Main::_clean_pack_id(mb::json_string(entry, "slug"));
    return ql_is_plain_slug(slug) ? slug : std::string();
}

// An age-restricted pack stays out of the account's downloads; a missing flag allows it.
bool age_allowed(const Json& entry) {
    return mb::json_bool(entry, "age_allowed", true);
}

std::string service_title(const Json& entry) {
    return ql_shown_text(mb::json_string(entry, "title"));
}

bool is_listed(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A pack named by the service, registered with its future folder when it is new; a known pack
// keeps its folder and pictures.
ImagePack& service_pack(Main& game, const std::string& slug, const std::string& title) {
    if (ImagePack* known = game._get_pack(slug)) return *known;
    const std::string folder = std::string(QL_DOWNLOADED_PACK_DIR) + "/" + slug;
    game._add_image_pack(slug, title, folder, true, game._collect_image_paths(folder));
    return *game._get_pack(slug);
}

// The service decides which packs the account may use; the player's own choice, once saved,
// decides which of them are on. Registration's default-on rule plays no part here.
void apply_pack_active_state(const Main& game, ImagePack& pack) {
    pack.active = game.saved_active_pack_ids.empty()
                      ? Main::_is_default_on_pack(pack.id)
                      : is_listed(game.saved_active_pack_ids, pack.id);
}

// A library entry: registered, titled and switched by the service's rules; true when its pack
// has no pictures yet and is to be downloaded.
bool apply_library_entry(Main& game, const Json& entry, bool& changed) {
    if (!age_allowed(entry)) return false;
    const std::string slug = entry_slug(entry);
    if (slug.empty()) return false;
    std::string title = service_title(entry);
    if (title.empty()) title = Main::_title_from_pack_id(slug);
    ImagePack& pack = service_pack(game, slug, title);
    pack.title = title;
    apply_pack_active_state(game, pack);
    changed = true;
    return pack.image_paths.empty();
}

// A catalogue entry: listed for everyone; switched and downloaded only where the account may
// use it.
bool apply_catalogue_entry(Main& game, const Json& entry) {
    const std::string slug = entry_slug(entry);
    if (slug.empty()) return false;
    const std::string title = service_title(entry);
    ImagePack& pack =
        service_pack(game, slug, title.empty() ? Main::_title_from_pack_id(slug) : title);
    if (!title.empty()) pack.title = title;
    if (!age_allowed(entry)) return false;
    apply_pack_active_state(game, pack);
    return pack.image_paths.empty();
}

}  // namespace

void Main::_ql_sync_library() {
    if (ql_token.empty()) {
        _show_message("Log in to Quillory first to sync your packs.", 1.8f);
        return;
    }
    _ql_request("/me/library", "GET", Json::object(), "library");
}

void Main::_ql_apply_library(const Json& answer) {
    _ql_apply_pack_list("library", pack_entries(answer, "owned_packs"));
}

void Main::_ql_fetch_packs_catalog() {
    // A download or the cloud upload that the library answer started often holds the slot here.
    if (!ql_pending_request.empty()) {
        ql_catalog_wanted = true;
        return;
    }
    ql_catalog_wanted = false;
    _ql_request("/packs?app=" + mb::HttpClient::percent_encode(QL_APP_SLUG), "GET", Json::object(),
                "packs");
}

void Main::_ql_apply_pack_catalog(const Json& answer) {
    _ql_apply_pack_list("packs", pack_entries(answer, "packs"));
}

void Main::_ql_apply_pack_list(const std::string& kind, std::vector<Json> entries) {
    ql_pending_request = kind;
    ql_pack_list_work = QlPackListWork{kind, std::move(entries)};
    // A short list is applied at once, in the frame that brought it.
    _ql_apply_pack_list_slice();
}

void Main::_ql_apply_pack_list_slice() {
    if (!ql_pack_list_work) return;
    QlPackListWork& work = *ql_pack_list_work;
    work.frame = platform_.frame_count();
    const std::size_t end = std::min(work.entries.size(), work.next + kPackEntriesPerFrame);
    for (; work.next < end; ++work.next) {
        const Json& entry = work.entries[work.next];
        const bool wants_download = work.kind == "library"
                                        ? apply_library_entry(*this, entry, work.changed)
                                        : apply_catalogue_entry(*this, entry);
        if (!wants_download) continue;
        work.queued = true;
        _ql_queue_pack_download(entry_slug(entry));
    }
    if (work.next < work.entries.size()) {
        platform_.request_frame_within(0.0);
        return;
    }
    const QlPackListWork done = std::move(work);
    ql_pack_list_work.reset();
    ql_pending_request.clear();
    _ql_finish_pack_list(done);
}

void Main::_ql_finish_pack_list(const QlPackListWork& work) {
    // The first download takes the slot as it would have from the entry that queued it.
    if (work.queued) _ql_start_next_pack_download();
    if (work.kind == "packs") {
        _refresh_active_background_image_paths();
        _save_progress();
        return;
    }
    if (work.changed) {
        _refresh_active_background_image_paths();
        _apply_level_background(current_level);
        _save_progress();
    }
    ql_last_status = "Library synced";
    _show_message("Quillory library synced.", 1.5f);
    _ql_fetch_packs_catalog();
}

void Main::_ql_queue_pack_download(const std::string& slug) {
    // A pack whose download failed would only fail again, and cost as much each time.
    if (slug.empty() || ql_failed_pack_slugs.contains(slug)) return;
    // A pack being downloaded right now is not fetched twice.
    const bool in_flight = ql_pending_request == "download_pack" && ql_pending_pack_slug == slug;
    if (!in_flight && !is_listed(ql_download_queue, slug)) ql_download_queue.push_back(slug);
    _ql_start_next_pack_download();
}

void Main::_ql_start_next_pack_download() {
    if (!ql_http || !ql_pending_request.empty()) return;
    if (std::exchange(ql_library_wanted, false)) {
        if (!ql_token.empty()) _ql_sync_library();
        return;
    }
    if (ql_download_queue.empty()) {
        if (ql_catalog_wanted) _ql_fetch_packs_catalog();
        return;
    }
    if (ql_token.empty()) return;
    const std::string slug = ql_download_queue.front();
    ql_download_queue.erase(ql_download_queue.begin());
    _ql_request("/download/pack?slug=" + mb::HttpClient::percent_encode(slug), "GET",
                Json::object(), "download_pack", slug);
}

}  // namespace marbleton
