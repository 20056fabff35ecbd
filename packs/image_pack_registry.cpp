// The image pack registry: packs found in the shipped and downloaded folders, their active
// flags, and the sorted list of the pictures of all active packs.

#include <algorithm>

#include "platform/io/files.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

constexpr const char* kShippedPacks = "res://image_packs";
constexpr const char* kDefaultPackFolder = "res://image_packs/default";
constexpr const char* kPictureExtensions[] = {"png", "jpg", "jpeg", "webp", "bmp", "svg"};
// Pack folders nest a level or two; a deeper tree (or a folder link looping back on itself)
// is not a pack layout and must not recurse without end.
constexpr int kMaxPackFolderDepth = 8;

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Hidden entries are skipped, and so are names that are not UTF-8: a path made of one could not
// be stored in the save file (discovered pictures, the gallery) nor shown.
bool is_listed(const mb::FolderEntry& entry) {
    return entry.name.rfind('.', 0) != 0 && mb::is_json_text(entry.name);
}

bool is_picture_name(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = lower(name.substr(dot + 1));
    return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                       [&](const char* e) { return extension == e; });
}

// Preview and thumbnail files of a pack are not level pictures.
bool is_thumbnail_name(const std::string& name) {
    return name.find("_thumb") != std::string::npos || name == "cover.jpg" ||
           name == "preview.jpg" || name == "thumbnail.jpg";
}

// Sorted in code-point order, each path once. Sorting the whole gathered list once keeps a
// scan of many thousands of pictures near the cost of listing them.
void sort_unique(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void append(std::vector<std::string>& list, const std::vector<std::string>& more) {
    list.insert(list.end(), more.begin(), more.end());
}

// The picture paths below a folder, unsorted, repeats possible (sky.png beside sky.png.import).
void gather_image_paths(const mb::FileRoots& files, const std::string& folder, int depth,
                        std::vector<std::string>& paths) {
    const auto entries = mb::list_folder(files.resolve(folder));
    if (!entries) return;
    for (const mb::FolderEntry& entry : *entries) {
        if (!is_listed(entry)) continue;
        if (entry.is_folder) {
            if (lower(entry.name) == "thumbnails" || depth >= kMaxPackFolderDepth) continue;
            gather_image_paths(files, folder + "/" + entry.name, depth + 1, paths);
            continue;
        }
        std::string name = entry.name;
        if (ends_with(name, ".import")) {
            name.resize(name.size() - 7);
        } else if (ends_with(name, ".remap")) {
            name.resize(name.size() - 6);
        }
        if (!is_picture_name(name) || is_thumbnail_name(name)) continue;
        paths.push_back(folder + "/" + name);
    }
}

}  // namespace

bool Main::_is_default_on_pack(const std::string& id) {
    const std::string clean = _clean_pack_id(id);
    return clean == "default" || clean.rfind("starter-", 0) == 0 || clean.rfind("free_", 0) == 0;
}

std::string Main::_title_from_pack_id(const std::string& id) {
    std::string spaced = id;
    std::replace(spaced.begin(), spaced.end(), '-', '_');
    std::string title;
    std::size_t start = 0;
    while (start <= spaced.size()) {
        const std::size_t end = std::min(spaced.find('_', start), spaced.size());
        std::string part = spaced.substr(start, end - start);
        if (!part.empty()) {
            if (part[0] >= 'a' && part[0] <= 'z') part[0] = static_cast<char>(part[0] - 'a' + 'A');
            if (!title.empty()) title += ' ';
            title += part;
        }
        start = end + 1;
    }
    return title;
}

void Main::_scan_background_images() {
    image_packs.clear();
    background_image_paths.clear();
    _add_image_pack("default", "Default Pack", kDefaultPackFolder, true,
                    _collect_image_paths(kDefaultPackFolder));

    const auto shipped = mb::list_folder(platform_.files().resolve(kShippedPacks));
    for (const mb::FolderEntry& entry : shipped.value_or(std::vector<mb::FolderEntry>{})) {
        if (!entry.is_folder || !is_listed(entry) || entry.name == "default") continue;
        const std::string id = _clean_pack_id(entry.name);
        const std::string folder = std::string(kShippedPacks) + "/" + entry.name;
        _add_image_pack(id, _title_from_pack_id(id), folder, false, _collect_image_paths(folder));
    }
    const auto downloaded = mb::list_folder(platform_.files().resolve(QL_DOWNLOADED_PACK_DIR));
    for (const mb::FolderEntry& entry : downloaded.value_or(std::vector<mb::FolderEntry>{})) {
        if (!entry.is_folder || !is_listed(entry)) continue;
        const std::string id = _clean_pack_id(entry.name);
        const std::string folder = std::string(QL_DOWNLOADED_PACK_DIR) + "/" + entry.name;
        _add_image_pack(id, _title_from_pack_id(id), folder, true, _collect_image_paths(folder));
    }
    _refresh_active_background_image_paths();
}

std::vector<std::string> Main::_collect_image_paths(const std::string& folder, int depth) const {
    std::vector<std::string> paths;
    gather_image_paths(platform_.files(), folder, depth, paths);
    sort_unique(paths);
    return paths;
}

void Main::_add_image_pack(const std::string& id, const std::string& title,
                           const std::string& folder, bool default_on,
                           const std::vector<std::string>& paths) {
    const bool active = saved_active_pack_ids.empty()
                            ? id == "default" || default_on || _is_default_on_pack(id)
                            : std::find(saved_active_pack_ids.begin(), saved_active_pack_ids.end(),
                                        id) != saved_active_pack_ids.end();
    if (ImagePack* pack = _get_pack(id)) {
        if (!title.empty()) pack->title = title;
        if (!folder.empty()) pack->folder = folder;
        append(pack->image_paths, paths);
        sort_unique(pack->image_paths);
        pack->active = active;
        return;
    }
    image_packs.push_back(ImagePack{id, title, folder, active, paths});
}

void Main::_refresh_active_background_image_paths() {
    background_image_paths.clear();
    for (const ImagePack& pack : image_packs) {
        if (!pack.active) continue;
        append(background_image_paths, pack.image_paths);
    }
    sort_unique(background_image_paths);
    if (!background_image_paths.empty()) return;
    // Never a level without a picture while the default pack has some.
    if (ImagePack* fallback = _get_pack("default")) {
        fallback->active = true;
        append(background_image_paths, fallback->image_paths);
        sort_unique(background_image_paths);
    }
}

ImagePack* Main::_get_pack(const std::string& id) {
    for (ImagePack& pack : image_packs) {
        if (pack.id == id) return &pack;
    }
    return nullptr;
}

std::vector<std::string> Main::_current_active_pack_ids() const {
    std::vector<std::string> ids;
    for (const ImagePack& pack : image_packs) {
        if (pack.active) ids.push_back(pack.id);
    }
    return ids;
}

int Main::_active_pack_count() const {
    return static_cast<int>(std::count_if(image_packs.begin(), image_packs.end(),
                                          [](const ImagePack& p) { return p.active; }));
}

}  // namespace marbleton
