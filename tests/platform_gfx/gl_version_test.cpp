// Telling an OpenGL ES context and its version from GL_VERSION.

#include "platform/gfx/gl.hpp"

#include <gtest/gtest.h>

namespace mb {
namespace {

// Feeds version strings to gles_version and expects a number for well-formed OpenGL ES ones, and 0
// for desktop, ES-CM, malformed, empty and null ones.
TEST(GlVersion, OnlyOpenGlEsContextsHaveAVersion) {
    const struct {
        const char* version_string;
        // Major version times ten plus the minor, so 3.2 becomes 32; 0 means no ES version.
        int version;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 32},
        {"OpenGL ES 3.0 V@415.0 (GIT@663be55, I724753c5e3, 1573037262) (Date:11/06/19)", 30},
        {"OpenGL ES 2.0 (ANGLE 2.1.0)", 20},
        {"OpenGL ES-CM 1.1 Mesa 22.3.6", 0},  // the fixed-function profile
        {"4.6 (Compatibility Profile) Mesa 22.3.6", 0},
        {"3.3.0 NVIDIA 535.54.03", 0},
        {"OpenGL ES ", 0},
        {"OpenGL ES x.y", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version_string != nullptr ? c.version_string : "(null)");
        EXPECT_EQ(gles_version(c.version_string), c.version);
    }
}

}  // namespace
}  // namespace mb
