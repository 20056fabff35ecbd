#pragma once
// How the scene's edges are smoothed, chosen by what draws the pixels. A GPU multisamples at
// little cost. A software rasteriser (Mesa's llvmpipe and softpipe, SwiftShader) shades every
// sample on the CPU: there 4x multisampling costs more than all other shading of a frame
// together, and even one full-screen filter pass costs as much as the lit scene, so the scene
// is drawn without either; the bricks' darkened face borders keep their outlines readable.

#include <string_view>

namespace mb {

enum class Antialiasing {
    automatic,    // by the renderer: multisample on a GPU, none on a software rasteriser
    multisample,  // 4x, resolved into the default framebuffer
    none,
};

// From the GL_RENDERER string.
bool is_software_rasteriser(std::string_view gl_renderer);
// The method a request comes to on this renderer; never automatic.
Antialiasing choose_antialiasing(Antialiasing requested, std::string_view gl_renderer);

}  // namespace mb
