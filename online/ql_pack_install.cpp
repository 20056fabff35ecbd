// Installing a downloaded pack archive. The archive arrives in a file of its own (never whole
// in memory) and is unpacked on background work while the frames go on; the request slot stays
// with it until the pack is in, so the next request waits as it would for the download itself.
// A hostile or broken archive leaves no pack folder and no file behind, only a toast.

#include <algorithm>
#include <filesystem>

#include "online/ql_pack_slug.hpp"
#include "online/ql_text.hpp"
#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {

namespace fs = std::filesystem;

std::uint64_t Main::_ql_pack_storage_bytes() const {
    return static_cast<std::uint64_t>(pack_storage_mib) << 20;
}

fs::path Main::_ql_download_file(const std::string& slug) const {
    const fs::path downloads = platform_.files().resolve(QL_DOWNLOADS_DIR);
    // A temp name: hidden from scans, and removed as stale if a run ends before it is installed.
    return downloads.empty() ? fs::path() : downloads / ("." + slug + ".zip.tmp-arrive");
}

fs::path Main::_ql_prepare_download_file(const std::string& slug) {
    const fs::path file = _ql_download_file(slug);
    if (file.empty() || !mb::make_folders(file.parent_path())) return {};
    mb::remove_stale_temp_files(file.parent_path());
    return file;
}

void Main::_ql_drop_failed_download(const std::string& slug, const mb::HttpResponse& response) {
    if (!slug.empty()) mb::remove_file(_ql_download_file(slug));
    ql_failed_pack_slugs.insert(slug);
    if (response.result == mb::HttpResult::too_large)
        _show_message("Pack too large to download: " + _title_from_pack_id(slug), 2.0f);
}

void Main::_ql_install_pack_zip(const std::string& received_slug,
                                const std::vector<std::uint8_t>& bytes) {
    const std::string slug = _clean_pack_id(received_slug);
    if (!ql_is_plain_slug(slug) || bytes.empty()) return;
    const fs::path file = _ql_prepare_download_file(slug);
    if (file.empty() || !mb::write_file(file, bytes)) {
        if (!file.empty()) mb::remove_file(file);
        _show_message("Could not save pack zip.", 2.0f);
        return;
    }
    _ql_install_pack_file(slug, file);
}

void Main::_ql_install_pack_file(const std::string& received_slug, const fs::path& received) {
    const std::string slug = _clean_pack_id(received_slug);
    const mb::FileRoots& roots = platform_.files();
    QlPackUnpack unpack{slug, received, roots.resolve(QL_DOWNLOADS_DIR),
                        roots.resolve(QL_DOWNLOADED_PACK_DIR), _ql_pack_storage_bytes()};
    std::error_code error;
    if (!ql_is_plain_slug(slug) || unpack.packs.empty() || fs::file_size(received, error) == 0) {
        mb::remove_file(received);
        ql_failed_pack_slugs.insert(slug);
        _ql_start_next_pack_download();
        return;
    }
    ql_pending_request = "download_pack";
    ql_pending_pack_slug = slug;
    platform_.background().run([unpack, game = this](mb::StopToken) {
        const QlUnpackOutcome outcome = ql_unpack_pack(unpack);
        return
            [game, slug = unpack.slug, outcome] { game->_ql_finish_pack_install(slug, outcome); };
    });
}

void Main::_ql_finish_pack_install(const std::string& slug, QlUnpackOutcome outcome) {
    ql_pending_request.clear();
    ql_pending_pack_slug.clear();
    switch (outcome) {
        case QlUnpackOutcome::installed:
            if (std::find(saved_active_pack_ids.begin(), saved_active_pack_ids.end(), slug) ==
                saved_active_pack_ids.end()) {
                saved_active_pack_ids.push_back(slug);
            }
            _scan_background_images();
            _apply_level_background(current_level);
            _save_progress();
            _show_message("Downloaded pack: " + _title_from_pack_id(slug), 2.0f);
            // Every sync would fetch a pack without pictures again, and find none again.
            if (!_get_pack(slug) || _get_pack(slug)->image_paths.empty())
                ql_failed_pack_slugs.insert(slug);
            break;
        case QlUnpackOutcome::cannot_open:
            _show_message("Could not open downloaded pack.", 2.0f);
            break;
        case QlUnpackOutcome::cannot_unpack:
            _show_message("Could not unpack downloaded pack.", 2.0f);
            break;
        case QlUnpackOutcome::over_storage:
            _show_message(ql_format("Pack storage full (%d MiB): ", pack_storage_mib) +
                              _title_from_pack_id(slug) + " not installed.",
                          2.0f);
            break;
    }
    if (outcome != QlUnpackOutcome::installed) ql_failed_pack_slugs.insert(slug);
    _ql_start_next_pack_download();
}

}  // namespace marbleton
