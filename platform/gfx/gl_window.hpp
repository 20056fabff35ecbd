#pragma once
// An SDL window with a current OpenGL ES 3.0 context: the game's resizable, high-DPI aware
// window, or a hidden one for render tests and tools that need real GL without a display.
// A hidden window uses SDL's offscreen video driver unless a driver was already chosen
// (SDL_VIDEODRIVER or the hint). Throws std::runtime_error when no context can be made.
// The GL driver libraries that a context loads stay loaded until the process ends (see
// keep_loaded_since in the .cpp), so that contexts made one after another reuse them.

#include <glm/vec2.hpp>

struct SDL_Window;

namespace mb {

struct GlWindowOptions {
    glm::ivec2 size{256, 256};
    const char* title = "Marbleton";
    bool hidden = true;
    bool vsync = false;
};

class GlWindow {
  public:
    explicit GlWindow(const GlWindowOptions& options);
    explicit GlWindow(glm::ivec2 size = {256, 256}) : GlWindow(GlWindowOptions{size}) {}
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // The size of the default framebuffer in pixels.
    glm::ivec2 framebuffer_size() const;
    SDL_Window* window() const { return window_; }
    void make_current();
    void swap();

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace mb
