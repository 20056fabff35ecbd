#pragma once
// The per-user cache folder: what the game can always make again (program binaries), kept
// apart from player data so that clearing caches never touches a save. The XDG cache folder
// on Linux ($XDG_CACHE_HOME, else ~/.cache) with the app's name below; without either, a
// "cache" folder inside SDL's per-user data folder. Not created here.

#include <filesystem>

namespace mb {

std::filesystem::path user_cache_folder(const char* org, const char* app);

}  // namespace mb
