// The antialiasing choice; see antialiasing.hpp.

#include "platform/gfx/antialiasing.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace mb {

// Searches a lowercased copy, so case and any text around the name do not matter. A name that
// matches nothing counts as a GPU in choose_antialiasing().
bool is_software_rasteriser(std::string_view gl_renderer) {
    std::string lower(gl_renderer);
    // The unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view name : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

Antialiasing choose_antialiasing(Antialiasing requested, std::string_view gl_renderer) {
    // An explicit request wins, even on a software rasteriser.
    if (requested != Antialiasing::automatic) return requested;
    return is_software_rasteriser(gl_renderer) ? Antialiasing::none : Antialiasing::multisample;
}

}  // namespace mb
