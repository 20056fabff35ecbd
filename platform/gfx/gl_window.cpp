// SDL window with a GLES 3.0 context; see gl_window.hpp.

#include "platform/gfx/gl_window.hpp"

#include <SDL.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace mb {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("GL window: ") + what + ": " + SDL_GetError());
}

#if defined(__GLIBC__)

std::set<std::string> loaded_libraries() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            }
            return 0;
        },
        &names);
    return names;
}

// Marks the libraries that came in since `before` (the GL driver and its dependencies) as
// never to be unloaded. Mesa's DRI driver leaves allocations behind each time it is unloaded
// with the last context, which LeakSanitizer reports as leaks; reloading it for every test is
// also slow. Our own allocations stay checked.
void keep_loaded_since(const std::set<std::string>& before) {
    for (const std::string& name : loaded_libraries()) {
        if (before.contains(name)) continue;
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
            dlclose(handle);
        }
    }
}

#else

// Elsewhere no GL driver comes and goes as a shared library under the leak checker.
std::set<std::string> loaded_libraries() {
    return {};
}
void keep_loaded_since(const std::set<std::string>&) {}

#endif

void request_gles3() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

GlWindow::GlWindow(const GlWindowOptions& options) {
    const std::set<std::string> libraries_before = loaded_libraries();
    if (options.hidden && std::getenv("SDL_VIDEODRIVER") == nullptr &&
        SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("SDL video init failed");
    request_gles3();
    const Uint32 flags =
        SDL_WINDOW_OPENGL |
        (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.size.x, options.size.y, flags);
    if (window_ == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("cannot create window");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("cannot create GLES 3.0 context");
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    keep_loaded_since(libraries_before);
}

GlWindow::~GlWindow() {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlWindow::framebuffer_size() const {
    glm::ivec2 size{0};
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

void GlWindow::make_current() {
    SDL_GL_MakeCurrent(window_, context_);
}

void GlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace mb
