/*
 * Serves the game's backend calls by splitting them between two members: drawing, timing and
 * window state go straight to the SDL window, while text input and the clipboard go to the page
 * through the keyboard object. Event polling draws on both, the window's events first and then
 * what the page has forwarded.
 */
#pragma once
// The game's window in a browser page: SDL's canvas window for drawing, touch, mouse and keys,
// with the on-screen keyboard and the clipboard of the page (see web_keyboard.hpp).

#include <memory>

#include "platform/app/sdl_backend.hpp"
#include "platform/web/web_keyboard.hpp"

namespace mb {

class WebBackend final : public Backend {
  public:
    // Takes ownership of the window, which must not be null: the calls forwarded to it do not
    // check.
    explicit WebBackend(std::unique_ptr<SdlBackend> window);

    bool poll_events(std::vector<InputEvent>& out) override;
    glm::ivec2 viewport_size() const override { return window_->viewport_size(); }
    float pixel_density() const override { return window_->pixel_density(); }
    std::optional<Image> present(const Scene& scene, const DrawList& ui, bool capture) override {
        return window_->present(scene, ui, capture);
    }
    std::optional<Image> capture_shown() override { return window_->capture_shown(); }
    bool take_redraw_request() override { return window_->take_redraw_request(); }
    double frame_seconds() const override { return window_->frame_seconds(); }
    const RenderStats* render_stats() const override { return window_->render_stats(); }
    void set_text_input(bool on) override { keyboard_.set_active(on); }
    void set_text_input_masked(bool masked) override { keyboard_.set_masked(masked); }
    void set_text_input_rect(const Rect& pixels) override;
    void set_clipboard_text(const std::string& text) override {
        keyboard_.set_clipboard_text(text.c_str());
    }
    double seconds_now() const override { return window_->seconds_now(); }
    bool visible() const override { return window_->visible(); }

  private:
    std::unique_ptr<SdlBackend> window_;
    // Declared after window_, so it attaches to the page once the window is held and is destroyed
    // before it.
    WebKeyboard keyboard_;
};

}  // namespace mb
