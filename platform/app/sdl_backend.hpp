#pragma once
// The SDL2 window: resizable, high-DPI aware, a GLES 3.0 context, input turned into engine
// events in drawable pixels. A window made with the vsync option is paced to the display (see
// frame_pacing.hpp). While the window is minimised or hidden nothing is drawn or swapped.
// With SDL's offscreen video driver it renders without any display, which the render tests
// and the screenshot tools use.

#include <memory>
#include <string>

#include "platform/app/backend.hpp"
#include "platform/app/frame_pacing.hpp"
#include "platform/base/touch_gestures.hpp"
#include "platform/gfx/gl_window.hpp"

struct SDL_WindowEvent;

namespace mb {

class SdlBackend final : public Backend {
  public:
    // Throws std::runtime_error when no window or GL context can be had.
    explicit SdlBackend(const GlWindowOptions& options, const RendererOptions& renderer = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool poll_events(std::vector<InputEvent>& out) override;
    glm::ivec2 viewport_size() const override;
    float pixel_density() const override;
    std::optional<Image> present(const Scene& scene, const DrawList& ui, bool capture) override;
    std::optional<Image> capture_shown() override;
    bool take_redraw_request() override;
    double frame_seconds() const override { return frame_seconds_; }
    const RenderStats* render_stats() const override;
    void set_text_input(bool on) override;
    void set_text_input_rect(const Rect& pixels) override;
    void set_clipboard_text(const std::string& text) override;
    bool fullscreen() const override;
    bool set_fullscreen(bool on) override;
    double seconds_now() const override;
    bool visible() const override { return visible_; }
    void wait_for_events(double max_seconds) override;
    const Renderer& renderer() const { return *renderer_; }
    SDL_Window* window() const { return window_.window(); }
    const FramePacing& pacing() const { return pacing_; }
    int presented_frames() const { return presented_frames_; }

  private:
    glm::vec2 to_drawable(float window_x, float window_y) const;
    void track_window(const SDL_WindowEvent& event);
    void keep_pace();
    GlWindow window_;
    std::unique_ptr<Renderer> renderer_;
    FramePacing pacing_;
    double frame_seconds_ = 1.0 / kDefaultRefreshHz;
    bool redraw_requested_ = true;  // the window system lost or never had the picture
    double last_frame_start_ = 0.0;
    int presented_frames_ = 0;
    bool visible_ = true;
    bool left_held_ = false;
    TouchGestures gestures_;  // fingers into taps, drags and pinches
};

}  // namespace mb
