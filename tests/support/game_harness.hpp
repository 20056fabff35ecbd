#pragma once
// Drives the real game the way a player does: a Main on the headless backend (or on SDL's
// offscreen driver for pixels), a manual clock, temp resource and user folders. Presses go
// through the platform's input path: controls first, then the game's input handler.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/platform.hpp"
#include "platform/base/touch_gestures.hpp"
#include "scripts/main.hpp"
#include "tests/support/feedback_recorder.hpp"

namespace marbleton::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct HarnessOptions {
    glm::ivec2 size{540, 960};
    bool render = false;  // a real GLES context on the offscreen driver
    bool start = true;    // run the start handler and the first frame
    // The HTTP library loaded before the start, so that the start's requests go on the first
    // frame; false: the game loads it itself after that frame (unless this process has it).
    bool http_loaded_first = true;
    std::filesystem::path user_dir;  // the per-user data folder; a fresh temp folder when empty
    std::filesystem::path
        resource_dir;  // the app's resource folder; an empty temp folder when empty
    // The Quillory service the game talks to; empty keeps it offline (no request can start).
    std::string ql_api_base;
    // Where the vault looks for the machine id; empty: the system's.
    std::filesystem::path machine_id_file;
};

class GameHarness {
  public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();

    Main& game() { return *game_; }
    mb::Platform& platform() { return *platform_; }
    mb::ManualClock& clock() { return *clock_; }
    // What the game asked of the sound output and the vibration motor.
    RecordingAudio& audio() { return *audio_; }
    RecordingHaptics& haptics() { return *haptics_; }
    const std::filesystem::path& user_dir() const { return user_dir_; }
    const std::filesystem::path& resource_dir() const { return resource_dir_; }

    void start();
    // When set, every frame's wall time in ms (with the GPU's work finished when rendering)
    // is appended here, for benchmarks.
    std::vector<double>* frame_times = nullptr;
    // With frame_times: the CPU time of the whole process (the rasteriser's threads too) in each.
    std::vector<double>* frame_cpu_times = nullptr;
    // One frame of dt seconds; the clock moves by the same time. The save file's writes asked
    // for in it have reached the file when it returns (waited for outside the frame's time).
    std::optional<mb::Image> step_frame(float dt = 1.0f / 60.0f, bool capture = false);
    void advance_ms(std::uint64_t ms);

    // Queue pointer events for the next frame (no frame is run).
    void queue_touch(glm::vec2 px, bool pressed, std::int64_t finger = 0);
    void queue_mouse(glm::vec2 px, bool pressed, mb::MouseButton button = mb::MouseButton::left,
                     bool emulated = false);
    // A wheel turn over a point: +1 is one notch pushed away from the player.
    void queue_wheel(glm::vec2 px, float notches);
    // Raw fingers on the glass, sorted into taps, drags and pinches as the window's are.
    void finger_down(std::int64_t finger, glm::vec2 px);
    void finger_move(std::int64_t finger, glm::vec2 px);
    void finger_up(std::int64_t finger, glm::vec2 px);
    // Two fingers land either side of a point, spread from one distance to another in a few
    // moves and lift, one frame per move (a few frames in all).
    void pinch(glm::vec2 centre, float from_spread, float to_spread);
    // A full tap (press and release) at a point, then one frame.
    void tap(glm::vec2 px);
    // A tap in the middle of a control's rectangle, then one frame.
    void press(const mb::Control* control);
    // A tap at a fraction of the screen.
    void tap_fraction(float fx, float fy) { tap(glm::vec2{fx, fy} * glm::vec2(size_)); }

    mb::Button* find_button(const std::string& text) const;
    mb::Control* find_named(const std::string& name) const;
    glm::vec2 screen_of(const glm::vec3& world) const;  // pixel of a world point

    // Shows a catalogue model in the showroom as if it had been finished, then one frame.
    void view_in_showroom(const std::string& model_id);
    // Chooses a difficulty as the Settings screen does, then closes the screen.
    void choose_difficulty(const std::string& value);
    // Swaps a small fixture model in for the current level's, fresh from its first step.
    void use_model(const ModelDef& model);
    // The pixel of a ghost's centre.
    glm::vec2 screen_of_ghost(const GhostEntry& ghost) const;
    // On screen, and where an unhandled press becomes a build tap.
    bool in_build_area(glm::vec2 px) const;
    // A point of the build area whose press hits no ghost; throws when there is none.
    glm::vec2 spot_without_ghost() const;
    // A tap on a ghost's centre where it shows on screen, then one frame. The framing can leave
    // the top of a tall model above the build area: a player then taps beside the model, which
    // places the next ghost, so a ghost out of reach is only tapped that way when it is next.
    void tap_ghost(const GhostEntry& ghost);
    // Presses the tray button of a piece ("1x1|yellow"), then one frame.
    void press_tray(const std::string& key);
    mb::Button* tray_button(const std::string& key) const;

    // Places bricks by direct taps on the next ghost until the level completes (bounded).
    void play_to_completion(float seconds_between_taps = 0.3f);
    // Frames as the game runs them until the picture cache's workers have nothing under way
    // and the level's picture, the preview's and the Gallery's thumbnails have arrived
    // (bounded, never timed).
    void finish_pictures();

  private:
    TempFolder resources_;
    TempFolder user_;
    std::filesystem::path user_dir_;
    std::filesystem::path resource_dir_;
    glm::ivec2 size_;
    bool render_ = false;
    mb::ManualClock* clock_ = nullptr;
    RecordingAudio* audio_ = nullptr;
    RecordingHaptics* haptics_ = nullptr;
    std::unique_ptr<mb::Platform> platform_;
    std::unique_ptr<Main> game_;
    mb::TouchGestures gestures_;
    std::map<std::int64_t, glm::vec2> fingers_;  // where each finger on the glass is
    void push_all(std::vector<mb::InputEvent>& events);
    std::optional<mb::Image> timed_frame(float dt, bool capture);
};

}  // namespace marbleton::testing
