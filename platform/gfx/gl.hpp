#pragma once
// The GL ES 3.0 API, linked straight from the system's libGLESv2 (libglvnd's dispatch on
// desktops, the driver itself on phones). A lazy loader such as libepoxy resolves each entry
// point on its first call and, on an EGL context, first tries to open the GLX library, which
// is not loaded there: a failed dlopen per function, about a tenth of the first frame.

#include <GLES3/gl3.h>

#include <string>

namespace mb {

// The context's version as major * 10 + minor ("OpenGL ES 3.2 Mesa" is 32), or 0 when the
// current context is not OpenGL ES (desktop GL names itself without the prefix) or none is.
int gles_version(const char* version_string);
int current_gles_version();

}  // namespace mb
