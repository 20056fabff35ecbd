// The cache folder's place; see cache_folder.hpp.

#include "platform/app/cache_folder.hpp"

#include <cstdlib>
#include <string>

#include "platform/io/files.hpp"

namespace mb {

std::filesystem::path user_cache_folder(const char* org, const char* app) {
    // Relative values are to be ignored, as the XDG base directory rules say.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / app;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && std::filesystem::path(home).is_absolute()) {
        return std::filesystem::path(home) / ".cache" / app;
    }
    const std::filesystem::path data = user_data_folder(org, app);
    return data.empty() ? data : data / "cache";
}

}  // namespace mb
