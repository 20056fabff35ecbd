#include "platform/app/platform.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "platform/app/cache_folder.hpp"
#include "platform/app/frame_signature.hpp"
#include "platform/app/sdl_backend.hpp"
#include "platform/audio/sdl_audio.hpp"

namespace mb {
namespace {

// Longer gaps (a suspended app, a debugger stop) would make timers jump.
constexpr float kMaxFrameDelta = 0.25f;
// While nothing is shown the loop sleeps until an event, waking this often for the pollers.
constexpr double kHiddenWakeSeconds = 0.1;
// A still screen waits for events, the next requested frame, or at most this long: a source
// of change that asks for no frame is then late by this much, never stuck.
constexpr double kIdleWakeSeconds = 0.5;
// Glyphs made ahead each frame (about 0.05 ms each on a phone-class core).
constexpr int kPreparedGlyphsPerFrame = 12;

}  // namespace

Platform::Platform(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock, FileRoots roots,
                   const std::string& font_path)
    : backend_(std::move(backend)), clock_(std::move(clock)), roots_(std::move(roots)) {
    scene_.root->set_free_queue(&frees_);
    ui_ = std::make_unique<UiTree>(&frees_, font_path);
    ui_->on_text_focus_changed = [this](bool focused) { backend_->set_text_input(focused); };
    ui_->on_text_focus_moved = [this](const Rect& pixels) {
        const Control* focused = ui_->focused();
        backend_->set_text_input_masked(focused != nullptr && focused->masks_text());
        backend_->set_text_input_rect(pixels);
    };
    ui_->on_copy = [this](const std::string& text) { backend_->set_clipboard_text(text); };
    sync_viewport();
}

Platform::~Platform() {
    // Controls and nodes may hold textures and meshes whose GPU copies need the context.
    ui_.reset();
    scene_.root.reset();
    frees_.run();
}

std::string Platform::default_font_path() {
    return kSystemFontPath;
}

std::unique_ptr<Platform> Platform::create_desktop(const std::string& resource_dir) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // Portrait like a phone; the window can be resized to any shape.
    RendererOptions renderer;
    const std::filesystem::path cache = user_cache_folder("Quillory", "Marbleton");
    if (!cache.empty()) renderer.program_cache = cache / "programs";
    auto backend = std::make_unique<SdlBackend>(
        GlWindowOptions{{540, 960}, "Marbleton", false, true}, renderer);
    auto platform = std::make_unique<Platform>(
        std::move(backend), std::make_unique<SystemClock>(),
        FileRoots{resource_dir, user_data_folder("Quillory", "Marbleton").string()},
        default_font_path());
    platform->set_audio(std::make_unique<SdlAudio>());
    platform->set_haptics(make_device_haptics());
    return platform;
}

glm::vec2 Platform::viewport_size() const {
    return glm::vec2(backend_->viewport_size());
}

float Platform::ui_scale() const {
    return UiTree::scale_for_viewport(viewport_size(), backend_->pixel_density());
}

void Platform::toggle_fullscreen() {
    backend_->set_fullscreen(!backend_->fullscreen());
}

void Platform::sync_viewport() {
    ui_->set_viewport_size(viewport_size());
    ui_->set_scale(ui_scale());
}

void Platform::start(GameHooks hooks) {
    hooks_ = std::move(hooks);
    if (hooks_.start) hooks_.start();
}

void Platform::deliver_input() {
    events_.clear();
    if (!backend_->poll_events(events_)) quit_ = true;
    events_.insert(events_.end(), std::make_move_iterator(injected_.begin()),
                   std::make_move_iterator(injected_.end()));
    injected_.clear();
    for (const InputEvent& event : events_) {
        sync_viewport();
        if (!ui_->dispatch(event) && hooks_.input) hooks_.input(event);
    }
}

void Platform::request_frame_within(double seconds) {
    seconds = std::max(0.0, seconds);
    if (requested_within_ < 0.0 || seconds < requested_within_) requested_within_ = seconds;
}

double Platform::seconds_to_next_frame() const {
    if (drawn_ || moving_) return 0.0;
    if (next_frame_within_ < 0.0) return kIdleWakeSeconds;
    return std::min(next_frame_within_, kIdleWakeSeconds);
}

std::optional<Image> Platform::step_frame(float delta, bool capture) {
    delta = std::clamp(delta, 0.0f, kMaxFrameDelta + static_cast<float>(wait_allowance_));
    wait_allowance_ = 0.0;
    requested_within_ = -1.0;
    deliver_input();
    // A poller may add another (a service made on first use): indices, and a deque that keeps
    // the running one in place, let it; the new one runs from this frame on.
    for (std::size_t i = 0; i < pollers_.size(); ++i) pollers_[i]();
    background_.poll();
    if (background_.busy()) request_frame_within(0.0);
    if (const double audio_within = audio_->poll(); audio_within >= 0.0) {
        request_frame_within(audio_within);
    }
    if (hooks_.frame) hooks_.frame(delta);
    ui_->make_prepared_glyphs(kPreparedGlyphsPerFrame);
    tweens_.advance(delta);
    deferred_.run();
    frees_.run();

    ++frames_;
    std::optional<Image> shown;
    if (backend_->visible()) {
        shown = draw_if_changed(capture);
    } else {
        drawn_ = false;  // minimised or hidden: nothing to draw, and all of it once shown again
        shown_signature_.reset();
    }
    moving_ = tweens_.active_count() > 0 || !deferred_.empty() || !injected_.empty() ||
              requested_within_ == 0.0;
    next_frame_within_ = requested_within_;
    return shown;
}

std::optional<Image> Platform::draw_if_changed(bool capture) {
    sync_viewport();
    draw_list_.clear();
    ui_->draw(draw_list_);
    const std::uint64_t signature = frame_signature(scene_, draw_list_, backend_->viewport_size());
    const bool redraw = backend_->take_redraw_request();
    drawn_ = redraw || shown_signature_ != signature;
    if (!drawn_) return capture ? backend_->capture_shown() : std::nullopt;
    shown_signature_ = signature;
    return backend_->present(scene_, draw_list_, capture);
}

// A frame that drew was paced by its present; one that did not waits here, for an event, the
// display's next frame while something moves, or the next frame asked for.
void Platform::wait_for_next_frame(double since_last_frame) {
    if (!backend_->visible()) {
        backend_->wait_for_events(kHiddenWakeSeconds);
        return;
    }
    if (drawn_) return;
    double wait = seconds_to_next_frame();
    if (wait <= 0.0) wait = backend_->frame_seconds() - since_last_frame;
    if (wait <= 0.0) return;
    wait_allowance_ = wait;
    backend_->wait_for_events(wait);
}

int Platform::run() {
    double last = backend_->seconds_now();
    while (!quit_) {
        wait_for_next_frame(backend_->seconds_now() - last);
        const double now = backend_->seconds_now();
        step_frame(static_cast<float>(now - last));
        last = now;
    }
    return 0;
}

}  // namespace mb
