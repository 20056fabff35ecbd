/*
 * Merges the events of the canvas window with those of the page's keyboard, and converts the text
 * field's rectangle for the page.
 */
#include "platform/web/web_backend.hpp"

namespace mb {

WebBackend::WebBackend(std::unique_ptr<SdlBackend> window) : window_(std::move(window)) {}

bool WebBackend::poll_events(std::vector<InputEvent>& out) {
    const bool running = window_->poll_events(out);
    keyboard_.take_events(out);
    return running;
}

void WebBackend::set_text_input_rect(const Rect& pixels) {
    const float density = pixel_density();
    // The page lays out in CSS pixels: at density 2, a field 300 pixels wide becomes 150.
    keyboard_.set_rect({pixels.position / density, pixels.size / density});
}

}  // namespace mb
