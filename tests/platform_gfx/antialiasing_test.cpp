// The antialiasing choice from the GL_RENDERER string.

#include "platform/gfx/antialiasing.hpp"

#include <gtest/gtest.h>

namespace mb {
namespace {

// Runs each renderer string of the table through is_software_rasteriser and choose_antialiasing:
// under the automatic setting a software rasteriser gets no antialiasing and the rest multisample,
// while an explicit setting passes through unchanged.
struct RendererCase {
    const char* gl_renderer;
    bool software;
};

// One hardware entry mentions LLVM just as the llvmpipe entry does, so a match on those letters
// alone would misjudge it.
const RendererCase kRenderers[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Google SwiftShader", true},
    {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
    {"Mali-G78", false},
    {"", false},
};

TEST(Antialiasing, SoftwareRasterisersGetNoneAndGpusMultisample) {
    for (const RendererCase& c : kRenderers) {
        SCOPED_TRACE(c.gl_renderer);
        EXPECT_EQ(is_software_rasteriser(c.gl_renderer), c.software);
        EXPECT_EQ(choose_antialiasing(Antialiasing::automatic, c.gl_renderer),
                  c.software ? Antialiasing::none : Antialiasing::multisample);
        for (Antialiasing forced : {Antialiasing::multisample, Antialiasing::none}) {
            EXPECT_EQ(choose_antialiasing(forced, c.gl_renderer), forced) << "a request stands";
        }
    }
}

}  // namespace
}  // namespace mb
