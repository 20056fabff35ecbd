#pragma once

#include <filesystem>
#include <string>

#include "server/store/store.hpp"

namespace quillory {

struct PackSource {
    std::string slug;
    std::string title;
    std::string app_slug;
    std::int64_t min_age = 0;
    bool free = false;
    std::filesystem::path path;  // a folder of pictures or a ZIP archive
};

// Stores a pack with its archive, SHA-256 and size; replaces a pack of the same slug.
// Returns an empty text on success, else what went wrong.
std::string import_pack(Store& store, const PackSource& source);

// Loads the packs listed in the folder's packs.json when the database has no packs yet.
// Returns the number of packs loaded, or -1 with `error` set.
int seed_demo_packs(Store& store, const std::filesystem::path& folder, std::string& error);

}  // namespace quillory
