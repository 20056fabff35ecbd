// Installing a downloaded pack archive. The archive comes from the network, so it is unpacked
// with the archive reader's caps into a staging folder and moved into place only whole: a
// hostile or broken archive leaves no pack folder behind, only a toast.

#include <algorithm>
#include <filesystem>

#include "online/ql_pack_slug.hpp"
#include "platform/io/files.hpp"
#include "platform/io/zip_reader.hpp"
#include "scripts/main.hpp"

namespace marbleton {

void Main::_ql_install_pack_zip(const std::string& received_slug,
                                const std::vector<std::uint8_t>& bytes) {
    const std::string slug = _clean_pack_id(received_slug);
    if (!ql_is_plain_slug(slug) || bytes.empty()) return;
    const mb::FileRoots& roots = platform_.files();
    const std::filesystem::path downloads = roots.resolve(QL_DOWNLOADS_DIR);
    const std::filesystem::path packs = roots.resolve(QL_DOWNLOADED_PACK_DIR);
    const std::filesystem::path archive_path = downloads / (slug + ".zip");
    const auto store_archive = [&] {
        if (downloads.empty() || packs.empty() || !mb::make_folders(downloads) ||
            !mb::make_folders(packs)) {
            return false;
        }
        // What a write or an unpack that was cut short left behind goes first.
        mb::remove_stale_temp_files(downloads);
        mb::remove_stale_temp_files(packs);
        return mb::replace_file_atomic(archive_path, bytes);
    };
    if (!store_archive()) {
        _show_message("Could not save pack zip.", 2.0f);
        return;
    }
    auto archive = mb::ZipReader::open(archive_path);
    if (!archive) {
        _show_message("Could not open downloaded pack.", 2.0f);
        return;
    }
    if (!archive->install(packs / slug)) {
        _show_message("Could not unpack downloaded pack.", 2.0f);
        return;
    }
    if (std::find(saved_active_pack_ids.begin(), saved_active_pack_ids.end(), slug) ==
        saved_active_pack_ids.end()) {
        saved_active_pack_ids.push_back(slug);
    }
    _scan_background_images();
    _apply_level_background(current_level);
    _save_progress();
    _show_message("Downloaded pack: " + _title_from_pack_id(slug), 2.0f);
}

}  // namespace marbleton
