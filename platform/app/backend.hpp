#pragma once
// A window system behind the frame loop: the SDL window with its GL renderer, or nothing at
// all for headless tests. The frame loop itself lives in Platform.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/base/image.hpp"
#include "platform/base/input_event.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/ui/ui_rect.hpp"

namespace mb {

class Backend {
  public:
    virtual ~Backend() = default;
    // Appends the events that arrived since the last call; false once the user closed the app.
    virtual bool poll_events(std::vector<InputEvent>& out) = 0;
    virtual glm::ivec2 viewport_size() const = 0;  // drawable pixels
    virtual float pixel_density() const { return 1.0f; }
    // Draws and shows a frame; with capture, also returns its pixels (backends that draw).
    virtual std::optional<Image> present(const Scene& scene, const DrawList& ui, bool capture) = 0;
    // The picture the window shows now, read back without drawing (backends that draw).
    virtual std::optional<Image> capture_shown() { return std::nullopt; }
    // True when the next frame must be drawn whatever its signature: the window system lost
    // the picture (exposed, resized) or the renderer still has work for it (uploads spread
    // over frames). Asking clears what the window system said.
    virtual bool take_redraw_request() { return false; }
    // How long a frame of the display lasts, for pacing frames that draw nothing.
    virtual double frame_seconds() const { return 1.0 / 60.0; }
    virtual const RenderStats* render_stats() const { return nullptr; }
    // Text input events (and the on-screen keyboard where there is one) on or off; the
    // platform turns it on only while a text input has focus.
    virtual void set_text_input(bool /*on*/) {}
    // Where the focused text input is (drawable pixels), so that the on-screen keyboard and
    // the input method's window leave it in view.
    virtual void set_text_input_rect(const Rect& /*pixels*/) {}
    // Whether the focused text input hides what is typed (told before its rect).
    virtual void set_text_input_masked(bool /*masked*/) {}
    // Copied or cut text; pastes arrive with their text in the key event.
    virtual void set_clipboard_text(const std::string& /*text*/) {}
    // Borderless fullscreen on the window's display (the desktop's mode, no mode switch);
    // false when the window system refuses.
    virtual bool fullscreen() const { return false; }
    virtual bool set_fullscreen(bool /*on*/) { return false; }
    virtual double seconds_now() const = 0;  // for frame deltas
    // False while the window is minimised or hidden: nothing is drawn then.
    virtual bool visible() const { return true; }
    // Blocks until an event arrives or the time is up (for a loop with nothing to draw).
    virtual void wait_for_events(double /*max_seconds*/) {}
};

// Null backend: no window, no pixels. The viewport size is whatever the test says.
class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(glm::ivec2 size) : size_(size) {}
    bool poll_events(std::vector<InputEvent>&) override { return !close_requested_; }
    glm::ivec2 viewport_size() const override { return size_; }
    float pixel_density() const override { return density_; }
    std::optional<Image> present(const Scene&, const DrawList&, bool) override { return {}; }
    double seconds_now() const override { return 0.0; }
    void set_text_input(bool on) override { text_input_ = on; }
    void set_text_input_rect(const Rect& pixels) override { text_input_rect_ = pixels; }
    void set_text_input_masked(bool masked) override { text_input_masked_ = masked; }
    // A clipboard of its own, since there is no window system to hold one.
    void set_clipboard_text(const std::string& text) override { clipboard_ = text; }
    bool fullscreen() const override { return fullscreen_; }
    bool set_fullscreen(bool on) override {
        fullscreen_ = on;
        return true;
    }
    bool visible() const override { return visible_; }
    // As if the window were minimised (false) or restored (true).
    void set_visible(bool visible) { visible_ = visible; }
    // As if the user closed the window: the next poll reports it.
    void request_close() { close_requested_ = true; }
    void resize(glm::ivec2 size) { size_ = size; }
    void set_pixel_density(float density) { density_ = density; }
    // What the platform last asked for: whether a real device would show its keyboard.
    bool text_input_on() const { return text_input_; }
    const std::optional<Rect>& text_input_rect() const { return text_input_rect_; }
    bool text_input_masked() const { return text_input_masked_; }
    const std::string& clipboard_text() const { return clipboard_; }

  private:
    glm::ivec2 size_;
    float density_ = 1.0f;
    bool text_input_ = false;
    bool text_input_masked_ = false;
    std::optional<Rect> text_input_rect_;
    std::string clipboard_;
    bool fullscreen_ = false;
    bool visible_ = true;
    bool close_requested_ = false;
};

}  // namespace mb
