#pragma once
// The engine object a game runs on: it owns the window (or the headless stand-in), the clock,
// the file roots, the 3D scene, the 2D control tree, animations and the end-of-frame queues,
// and runs the frame loop in a fixed order:
//   input (controls first, then what they left to the game) -> pollers (network), then the
//   results of background work ->
//   game frame -> animations -> deferred calls -> removals -> render.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/backend.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/haptics.hpp"
#include "platform/base/background_work.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/deferred_queue.hpp"
#include "platform/io/files.hpp"
#include "platform/scene/scene_objects.hpp"
#include "platform/scene/tween.hpp"
#include "platform/ui/ui_tree.hpp"

namespace mb {

struct GameHooks {
    std::function<void()> start;
    std::function<void(float)> frame;
    std::function<void(const InputEvent&)> input;  // events no control took
};

class Platform {
  public:
    Platform(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock, FileRoots roots,
             const std::string& font_path);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The game's own window (paced to the display, program binaries in the user's cache
    // folder) with the system clock and the real folders.
    static std::unique_ptr<Platform> create_desktop(const std::string& resource_dir);
    // The UI font shipped with the system (DejaVu Sans).
    static std::string default_font_path();

    Clock& clock() { return *clock_; }
    const FileRoots& files() const { return roots_; }
    Scene& scene() { return scene_; }
    UiTree& ui() { return *ui_; }
    Tweens& tweens() { return tweens_; }
    FreeQueue& free_queue() { return frees_; }
    Backend& backend() { return *backend_; }
    // Sound and vibration: silent and still unless set (the desktop sets SDL's; tests their
    // recorders).
    AudioOutput& audio() { return *audio_; }
    Haptics& haptics() { return *haptics_; }
    void set_audio(std::unique_ptr<AudioOutput> audio) { audio_ = std::move(audio); }
    void set_haptics(std::unique_ptr<Haptics> haptics) { haptics_ = std::move(haptics); }

    // Work too long for a frame; its results run with the pollers, and frames come at the
    // display's pace while any is unfinished.
    BackgroundWork& background() { return background_; }

    void call_deferred(std::function<void()> fn) { deferred_.call(std::move(fn)); }
    // Called once per frame after input, before the game's frame handler.
    void add_poller(std::function<void()> poll) { pollers_.push_back(std::move(poll)); }

    glm::vec2 viewport_size() const;
    float ui_scale() const;  // pixels per UI unit
    // Between a window and borderless fullscreen; the UI follows the new size next frame.
    void toggle_fullscreen();
    bool fullscreen() const { return backend_->fullscreen(); }

    void start(GameHooks hooks);
    // Runs one frame of the loop; with capture, returns the pixels shown (drawing backends).
    // While the window is minimised or hidden the frame runs but draws nothing. A frame whose
    // picture would be the same as the one shown (same frame_signature) is not drawn either.
    std::optional<Image> step_frame(float delta, bool capture = false);
    // Asks for a frame within this many seconds even if nothing visible changes before then:
    // a timer that will change the screen (a toast's end), work that finishes elsewhere and is
    // taken over by a frame (a decode, a network answer: 0, i.e. at the display's pace).
    // Asked for anew by each frame; the earliest request counts.
    void request_frame_within(double seconds);
    // Whether the last frame drew anything.
    bool last_frame_drawn() const { return drawn_; }
    // Nothing to draw: the last frame changed nothing and nothing moves, so the loop waits
    // for an event or the next requested frame.
    bool nothing_to_draw() const { return !drawn_ && !moving_; }
    // How long the loop may wait for an event before the next frame (0: at the display's pace).
    double seconds_to_next_frame() const;
    // Queues an event for the next frame, as if the window system had sent it.
    void push_event(InputEvent event) { injected_.push_back(std::move(event)); }
    // Runs frames until the window closes, waiting for events while nothing is shown or
    // nothing changes (see nothing_to_draw); returns the process exit code.
    int run();
    std::uint64_t frame_count() const { return frames_; }
    bool quit_requested() const { return quit_; }

  private:
    void deliver_input();
    void sync_viewport();
    std::optional<Image> draw_if_changed(bool capture);
    void wait_for_next_frame(double since_last_frame);
    std::unique_ptr<Backend> backend_;
    // After the backend: they close their devices before the window's SDL goes.
    std::unique_ptr<AudioOutput> audio_ = std::make_unique<SilentAudio>();
    std::unique_ptr<Haptics> haptics_ = std::make_unique<NoHaptics>();
    std::unique_ptr<Clock> clock_;
    FileRoots roots_;
    FreeQueue frees_;
    DeferredQueue deferred_;
    Scene scene_;
    std::unique_ptr<UiTree> ui_;
    Tweens tweens_;
    DrawList draw_list_;
    GameHooks hooks_;
    std::deque<std::function<void()>> pollers_;
    std::vector<InputEvent> injected_;
    std::vector<InputEvent> events_;
    std::uint64_t frames_ = 0;
    bool quit_ = false;
    std::optional<std::uint64_t> shown_signature_;  // of the picture on screen
    double requested_within_ = -1.0;                // by this frame; negative: none
    double next_frame_within_ = -1.0;               // what the last frame asked for
    bool drawn_ = false;
    bool moving_ = true;           // tweens, deferred calls or a frame at the display's pace
    double wait_allowance_ = 0.0;  // a planned wait the next frame's delta may cover
    // Last: its running job is stopped and waited for before anything above goes.
    BackgroundWork background_;
};

}  // namespace mb
