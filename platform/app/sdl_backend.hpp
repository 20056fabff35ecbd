#pragma once
// The SDL2 window: resizable, high-DPI aware, a GLES 3.0 context with vsync, input turned into
// engine events in drawable pixels. With SDL's offscreen video driver it renders without any
// display, which the render tests and the screenshot tools use.

#include <memory>
#include <string>

#include "platform/app/backend.hpp"
#include "platform/base/touch_gestures.hpp"
#include "platform/gfx/gl_window.hpp"

namespace mb {

class SdlBackend final : public Backend {
  public:
    // Throws std::runtime_error when no window or GL context can be had.
    explicit SdlBackend(const GlWindowOptions& options);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool poll_events(std::vector<InputEvent>& out) override;
    glm::ivec2 viewport_size() const override;
    float pixel_density() const override;
    std::optional<Image> present(const Scene& scene, const DrawList& ui, bool capture) override;
    const RenderStats* render_stats() const override;
    void set_text_input(bool on) override;
    bool fullscreen() const override;
    bool set_fullscreen(bool on) override;
    double seconds_now() const override;

  private:
    glm::vec2 to_drawable(float window_x, float window_y) const;
    GlWindow window_;
    std::unique_ptr<Renderer> renderer_;
    bool left_held_ = false;
    TouchGestures gestures_;  // fingers into taps, drags and pinches
};

}  // namespace mb
