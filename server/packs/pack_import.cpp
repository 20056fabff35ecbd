/*
 * Checks a pack's description, gets its archive as bytes and stores both under the slug. Seeding
 * reads a list of packs and sends each entry through the same import, so the same checks apply to
 * it. Errors travel as text, and an empty text means success.
 */
#include "server/packs/pack_import.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/accounts/tokens.hpp"
#include "server/packs/pack_archive.hpp"

namespace quillory {

namespace {
// Accepts 1 to 64 bytes of the listed characters: "farm-2" passes, while "Farm" and "a/b" do not.
bool plain_slug(const std::string& slug) {
    if (slug.empty() || slug.size() > 64) return false;
    for (const char c : slug)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}
}  // namespace

std::string import_pack(Store& store, const PackSource& source) {
    // Comes before the path is touched, because seed_demo_packs builds that path from the slug.
    if (!plain_slug(source.slug)) return "a slug is made of a-z, 0-9, - and _";
    if (source.title.empty() || source.app_slug.empty()) return "a pack needs a title and an app";
    if (source.min_age < 0) return "the minimum age cannot be negative";
    std::string error;
    const std::optional<std::string> archive = std::filesystem::is_directory(source.path)
                                                   ? zip_folder(source.path, error)
                                                   : read_zip_file(source.path, error);
    if (!archive) return error;
    const PackInfo info{source.slug,
                        source.app_slug,
                        source.title,
                        source.min_age,
                        source.free,
                        sha256_hex(*archive),
                        static_cast<std::int64_t>(archive->size())};
    store.put_pack(info, *archive);
    return {};
}

int seed_demo_packs(Store& store, const std::filesystem::path& folder, std::string& error) {
    if (!store.all_packs().empty()) return 0;
    std::ifstream in(folder / "packs.json");
    // With exceptions off, a missing file and malformed JSON both give a discarded value, which is
    // no array and so fails the next test.
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (!manifest.is_array()) {
        error = "cannot read " + (folder / "packs.json").string();
        return -1;
    }
    int loaded = 0;
    for (const nlohmann::json& entry : manifest) {
        // A member left out takes a default, and import_pack then refuses an empty slug, title or
        // app.
        const PackSource source{entry.value("slug", ""),     entry.value("title", ""),
                                entry.value("app_slug", ""), entry.value("min_age", 0),
                                entry.value("free", false),  folder / entry.value("slug", "")};
        error = import_pack(store, source);
        if (!error.empty()) return -1;
        ++loaded;
    }
    return loaded;
}

}  // namespace quillory
