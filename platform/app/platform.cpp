#include "platform/app/platform.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "platform/app/cache_folder.hpp"
#include "platform/app/sdl_backend.hpp"
#include "platform/audio/sdl_audio.hpp"
#include "platform/audio/sdl_haptics.hpp"

namespace mb {
namespace {

// Longer gaps (a suspended app, a debugger stop) would make timers jump.
constexpr float kMaxFrameDelta = 0.25f;
// While nothing is shown the loop sleeps until an event, waking this often for the pollers.
constexpr double kHiddenWakeSeconds = 0.1;

}  // namespace

Platform::Platform(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock, FileRoots roots,
                   const std::string& font_path)
    : backend_(std::move(backend)), clock_(std::move(clock)), roots_(std::move(roots)) {
    scene_.root->set_free_queue(&frees_);
    ui_ = std::make_unique<UiTree>(&frees_, font_path);
    ui_->on_text_focus_changed = [this](bool focused) { backend_->set_text_input(focused); };
    ui_->on_text_focus_moved = [this](const Rect& pixels) {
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
    platform->set_haptics(std::make_unique<SdlHaptics>());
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

std::optional<Image> Platform::step_frame(float delta, bool capture) {
    delta = std::clamp(delta, 0.0f, kMaxFrameDelta);
    deliver_input();
    for (auto& poll : pollers_) poll();
    if (hooks_.frame) hooks_.frame(delta);
    tweens_.advance(delta);
    deferred_.run();
    frees_.run();

    ++frames_;
    if (!backend_->visible()) return std::nullopt;  // minimised or hidden: nothing to draw
    sync_viewport();
    draw_list_.clear();
    ui_->draw(draw_list_);
    return backend_->present(scene_, draw_list_, capture);
}

int Platform::run() {
    double last = backend_->seconds_now();
    while (!quit_) {
        if (!backend_->visible()) backend_->wait_for_events(kHiddenWakeSeconds);
        double now = backend_->seconds_now();
        step_frame(static_cast<float>(now - last));
        last = now;
    }
    return 0;
}

}  // namespace mb
