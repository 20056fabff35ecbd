// Reading the context's version; see gl.hpp.

#include "platform/gfx/gl.hpp"

#include <cstdio>
#include <cstring>

namespace mb {

int gles_version(const char* version_string) {
    static constexpr char kPrefix[] = "OpenGL ES ";
    // sizeof counts the terminator, so one is taken off to compare the prefix alone.
    if (version_string == nullptr ||
        std::strncmp(version_string, kPrefix, sizeof kPrefix - 1) != 0) {
        return 0;
    }
    int major = 0;
    int minor = 0;
    if (std::sscanf(version_string + sizeof kPrefix - 1, "%d.%d", &major, &minor) != 2) return 0;
    // A minor of two digits would be ambiguous: 3.10 would give 40, the same as 4.0.
    if (major < 0 || major > 99 || minor < 0 || minor > 9) return 0;
    return major * 10 + minor;
}

int current_gles_version() {
    return gles_version(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

}  // namespace mb
