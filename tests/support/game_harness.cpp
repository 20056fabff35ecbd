/*
 * Runs the whole game inside a test, with a manual clock, recorded sound and vibration, and
 * temporary folders unless the test names its own. Input is queued as platform events and takes
 * effect when a frame is stepped, so most helpers queue something and then call step_frame, which
 * moves the clock, runs the platform and waits for save writes. Higher helpers build on that: they
 * find a control or project a ghost to the screen, tap there, and repeat until a level is
 * complete. Failures to find or reach something are thrown as exceptions.
 */
#include "tests/support/game_harness.hpp"

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

#include <time.h>

#include "platform/app/sdl_backend.hpp"
#include "platform/gfx/gl.hpp"

namespace marbleton::testing {
namespace {

// Searches depth first, testing a control before its children, and returns the first match or
// null. Subtrees queued for deletion are skipped, so a list that was just rebuilt yields the new
// control and not the old one of the same name. Visibility is not looked at, so a control in a
// hidden panel can be returned.
mb::Control* find_in(mb::Control& control, const std::function<bool(mb::Control&)>& match) {
    if (match(control)) return &control;
    for (const auto& child : control.children()) {
        if (child->is_queued_for_deletion()) continue;
        if (mb::Control* found = find_in(*child, match)) return found;
    }
    return nullptr;
}

// CPU time of the whole process, all threads together, so it can exceed the elapsed time. For
// example 2 s and 500,000,000 ns give 2500 ms.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

TempFolder::TempFolder() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("marbleton-test-" + std::to_string(rd()) + std::to_string(attempt));
        // create_directory returns false when the folder already exists, so a name in use leads to
        // another attempt and two tests do not share a folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temp folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw; a folder that
    // cannot be removed is left behind.
    std::filesystem::remove_all(path_, ignored);
}

GameHarness::GameHarness(HarnessOptions options)
    : user_dir_(options.user_dir.empty() ? user_.path() : options.user_dir),
      resource_dir_(options.resource_dir.empty() ? resources_.path() : options.resource_dir),
      size_(options.size),
      render_(options.render) {
    std::unique_ptr<mb::Backend> backend;
    if (options.render) {
        backend = std::make_unique<mb::SdlBackend>(mb::GlWindowOptions{options.size});
    } else {
        backend = std::make_unique<mb::HeadlessBackend>(options.size);
    }
    auto clock = std::make_unique<mb::ManualClock>();
    // Plain pointers to the clock, the audio and the haptics are kept before ownership moves into
    // the platform. They stay valid as long as the platform holds those objects.
    clock_ = clock.get();
    platform_ = std::make_unique<mb::Platform>(std::move(backend), std::move(clock),
                                               mb::FileRoots{resource_dir_, user_dir_},
                                               mb::Platform::default_font_path());
    auto audio = std::make_unique<RecordingAudio>();
    audio_ = audio.get();
    platform_->set_audio(std::move(audio));
    auto haptics = std::make_unique<RecordingHaptics>();
    haptics_ = haptics.get();
    platform_->set_haptics(std::move(haptics));
    if (options.http_loaded_first) mb::HttpClient::load_transport();
    game_ = std::make_unique<Main>(*platform_);
    // These settings go in between construction and start, so that on_start already sees them.
    game_->ql_api_base = options.ql_api_base;
    game_->ql_extra_ca_file.clear();
    game_->ql_vault_machine_id_file = options.machine_id_file;
    if (options.start) start();
}

GameHarness::~GameHarness() {
    // The game goes first because it was built on a reference to the platform and may still use it
    // while it is destroyed.
    game_.reset();
    platform_.reset();
}

void GameHarness::start() {
    // The hooks capture this harness by pointer, so it must stay at the same address while the
    // platform can call them. The frame that follows completes the start, so tests begin with a
    // level on screen.
    platform_->start({[this] { game_->on_start(); }, [this](float dt) { game_->on_frame(dt); },
                      [this](const mb::InputEvent& e) { game_->on_input(e); }});
    step_frame();
}

std::optional<mb::Image> GameHarness::step_frame(float dt, bool capture) {
    // The wait for save writes comes after the timed part, so it does not count in the recorded
    // frame times.
    std::optional<mb::Image> frame = timed_frame(dt, capture);
    // Tests read the save file after the frame that wrote it.
    game_->save_writes.finish();
    return frame;
}

std::optional<mb::Image> GameHarness::timed_frame(float dt, bool capture) {
    // The clock moves in whole milliseconds, rounded to the nearest: 1/60 s is 16.67 and becomes
    // 17. The platform still gets the exact dt, so 60 such frames move the clock by 1020 ms but
    // add up to 1 s of frame time.
    clock_->advance_msec(static_cast<std::uint64_t>(dt * 1000.0f + 0.5f));
    if (!frame_times) return platform_->step_frame(dt, capture);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_ms();
    std::optional<mb::Image> frame = platform_->step_frame(dt, capture);
    // Waits until the graphics card has finished, so that the measured time includes the drawing
    // and not just the sending of commands. Without rendering there is no GL window to wait for.
    if (render_) glFinish();
    frame_times->push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (frame_cpu_times) frame_cpu_times->push_back(process_cpu_ms() - cpu_start);
    return frame;
}

void GameHarness::advance_ms(std::uint64_t ms) {
    clock_->advance_msec(ms);
}

void GameHarness::queue_touch(glm::vec2 px, bool pressed, std::int64_t finger) {
    platform_->push_event(mb::TouchEvent{finger, px, pressed});
}

void GameHarness::queue_mouse(glm::vec2 px, bool pressed, mb::MouseButton button, bool emulated) {
    platform_->push_event(mb::MouseButtonEvent{button, px, pressed, emulated});
}

void GameHarness::queue_wheel(glm::vec2 px, float notches) {
    platform_->push_event(mb::MouseWheelEvent{px, {0.0f, notches}});
}

void GameHarness::push_all(std::vector<mb::InputEvent>& events) {
    for (mb::InputEvent& event : events) platform_->push_event(std::move(event));
    events.clear();
}

// Unlike queue_touch, the finger calls pass through the gesture recogniser, which fills the list
// with whatever events it makes of them. The last position of each finger is remembered so that a
// later move can work out its distance.
void GameHarness::finger_down(std::int64_t finger, glm::vec2 px) {
    std::vector<mb::InputEvent> events;
    gestures_.finger_down(finger, px, events);
    fingers_[finger] = px;
    push_all(events);
}

void GameHarness::finger_move(std::int64_t finger, glm::vec2 px) {
    std::vector<mb::InputEvent> events;
    // The distance is taken before the stored position is overwritten. A finger needs a
    // finger_down first, or the lookup adds a new entry and the distance is measured from that.
    gestures_.finger_move(finger, px, px - fingers_[finger], events);
    fingers_[finger] = px;
    push_all(events);
}

void GameHarness::finger_up(std::int64_t finger, glm::vec2 px) {
    std::vector<mb::InputEvent> events;
    gestures_.finger_up(finger, px, events);
    fingers_.erase(finger);
    push_all(events);
}

void GameHarness::pinch(glm::vec2 centre, float from_spread, float to_spread) {
    constexpr int kMoves = 4;
    const glm::vec2 half{from_spread * 0.5f, 0.0f};
    finger_down(1, centre - half);
    step_frame();
    finger_down(2, centre + half);
    step_frame();
    // The spread changes in four equal parts with a frame after each. From 100 to 200 it goes 125,
    // 150, 175, 200, each finger moving 12.5 pixels at a time, so the centre stays put.
    for (int i = 1; i <= kMoves; ++i) {
        const float spread =
            from_spread + (to_spread - from_spread) * static_cast<float>(i) / kMoves;
        finger_move(1, centre - glm::vec2{spread * 0.5f, 0.0f});
        finger_move(2, centre + glm::vec2{spread * 0.5f, 0.0f});
        step_frame();
    }
    finger_up(1, fingers_[1]);
    finger_up(2, fingers_[2]);
    step_frame();
}

void GameHarness::tap(glm::vec2 px) {
    queue_touch(px, true);
    queue_touch(px, false);
    step_frame();
}

void GameHarness::press(const mb::Control* control) {
    if (!control) throw std::runtime_error("press: no control");
    // As a player would, scroll a list until the control shows.
    for (mb::Control* c = control->parent(); c; c = c->parent()) {
        auto* area = dynamic_cast<mb::ScrollArea*>(c);
        if (!area) continue;
        platform_->ui().layout();
        const float start =
            area->along(control->get_global_rect().position - area->get_global_rect().position);
        const float end = start + area->along(control->get_global_rect().size);
        const float room = area->along(area->get_global_rect().size);
        // Scrolls only when the control sticks out at either end, and then aims its start at the
        // start of the list. With 300 of room, a control from 350 to 390 adds 350 to the scroll.
        if (start < 0.0f || end > room) area->set_scroll(area->scroll() + start);
        platform_->ui().layout();
    }
    const mb::Rect& rect = control->get_global_rect();
    tap(rect.position + rect.size * 0.5f);
}

mb::Button* GameHarness::find_button(const std::string& text) const {
    return dynamic_cast<mb::Button*>(find_in(platform_->ui().root(), [&](mb::Control& c) {
        auto* button = dynamic_cast<mb::Button*>(&c);
        return button && button->text == text;
    }));
}

mb::Control* GameHarness::find_named(const std::string& name) const {
    return find_in(platform_->ui().root(), [&](mb::Control& c) { return c.name == name; });
}

glm::vec2 GameHarness::screen_of(const glm::vec3& world) const {
    // Stays at (0, 0) when the game has no camera yet.
    glm::vec2 out{0.0f};
    if (game_->camera) game_->camera->unproject(world, platform_->viewport_size(), out);
    return out;
}

void GameHarness::view_in_showroom(const std::string& model_id) {
    game_->completed_models.push_back(model_id);
    game_->_enter_showroom(model_id);
    step_frame();
}

void GameHarness::choose_difficulty(const std::string& value) {
    game_->_set_difficulty(value);
    game_->_close_content_menu();
    // No frame is stepped here, so the save is waited for directly and can be read as soon as this
    // returns.
    game_->save_writes.finish();
}

void GameHarness::use_model(const ModelDef& model) {
    Main& g = *game_;
    // The level is started first and the model swapped in afterwards. The brick total, bounds and
    // offset are then worked out again, the offset from the new bounds, before the ghosts, tray
    // and labels are rebuilt from them.
    g._start_level(g.current_level, true);
    g.current_model = model;
    g.total_level_bricks = Main::_count_model_bricks(model);
    g.model_bounds = Main::_compute_model_bounds(model);
    g.model_offset = Main::_center_model_offset(g.model_bounds);
    g._frame_camera_on_model();
    g._spawn_step_ghosts();
    g._rebuild_tray();
    g._update_ui();
    step_frame();
}

glm::vec2 GameHarness::screen_of_ghost(const GhostEntry& ghost) const {
    return screen_of(ghost.node.root->global_position());
}

bool GameHarness::in_build_area(glm::vec2 px) const {
    const bool on_screen = px.x >= 0.0f && px.y >= 0.0f && px.x < static_cast<float>(size_.x) &&
                           px.y < static_cast<float>(size_.y);
    return on_screen && !game_->_is_ui_blocking(px);
}

glm::vec2 GameHarness::spot_without_ghost() const {
    // Tries a grid of points that starts at 16% of the height, inside the build band, and takes
    // the first one that no interface blocks and no ghost lies under. On a 540 by 960 screen the
    // first try is (21.6, 153.6).
    for (float fy = 0.16f; fy < 0.84f; fy += 0.04f) {
        for (float fx = 0.04f; fx < 1.0f; fx += 0.08f) {
            const glm::vec2 px = glm::vec2{fx, fy} * glm::vec2(size_);
            if (in_build_area(px) && !game_->_raycast_ghost_at(px)) return px;
        }
    }
    throw std::runtime_error("every point of the build area hits a ghost");
}

void GameHarness::tap_ghost(const GhostEntry& ghost) {
    const glm::vec2 px = screen_of_ghost(ghost);
    if (in_build_area(px)) {
        tap(px);
        return;
    }
    // A ghost off screen or behind the interface cannot be tapped itself. A tap that misses all
    // ghosts places the next one, so this way round works just when the wanted ghost is the next,
    // compared by address; for another ghost it would place the wrong brick.
    const GhostRef next = game_->_next_unplaced_ghost();
    if (next.get() != &ghost) {
        throw std::runtime_error("ghost " + Main::_tray_key(ghost.data.type, ghost.data.color) +
                                 " is out of reach at " + std::to_string(px.x) + "," +
                                 std::to_string(px.y) + " and not the next one");
    }
    tap(spot_without_ghost());
}

mb::Button* GameHarness::tray_button(const std::string& key) const {
    if (!game_->tray_row) return nullptr;
    for (const auto& child : game_->tray_row->children()) {
        if (!child->is_queued_for_deletion() && child->name == key)
            return dynamic_cast<mb::Button*>(child.get());
    }
    return nullptr;
}

void GameHarness::press_tray(const std::string& key) {
    mb::Button* button = tray_button(key);
    if (!button) throw std::runtime_error("no tray button for " + key);
    // A tray button may sit outside the scrolled part of the row: bring it into view first.
    if (game_->tray_scroll) {
        // The distance from the visible left edge to the button. Added to the present scroll it
        // aims the button at that edge: 180 away with a scroll of 40 gives 220. The layout
        // afterwards lets press read the new position.
        const float left =
            button->get_global_rect().position.x - game_->tray_scroll->get_global_rect().position.x;
        game_->tray_scroll->set_scroll(game_->tray_scroll->scroll() + left);
        platform_->ui().layout();
    }
    press(button);
}

void GameHarness::finish_pictures() {
    Main& g = game();
    const auto on_its_way = [&g] {
        return g.picture_cache.decodes_under_way() > 0 || g.level_picture_ticket ||
               g.level_picture_after_first_frame || g.image_preview_ticket ||
               !g.gallery_pending_thumbnails.empty();
    };
    // Decoding takes real time that the manual clock cannot supply, so each round sleeps at least
    // 1 ms before the frame that can collect a result. After 5000 rounds a picture still pending
    // becomes an exception instead of an endless wait.
    for (int i = 0; i < 5000 && on_its_way(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step_frame();
    }
    if (on_its_way()) {
        throw std::runtime_error("finish_pictures: a picture is still on its way");
    }
}

void GameHarness::play_to_completion(float seconds_between_taps) {
    // The limit of 400 rounds also counts those spent waiting for a ghost to appear. Running out
    // is not reported, so a caller has to check level_completed.
    for (int guard = 0; guard < 400 && !game_->level_completed; ++guard) {
        const GhostRef next = game_->_next_unplaced_ghost();
        if (!next || !next->node.present()) {
            step_frame();
            continue;
        }
        // Keep the tap inside the build area; a miss still places the next ghost.
        glm::vec2 target = screen_of(next->node.root->global_position());
        // On a screen 960 high this keeps the tap between y = 144 and 672, so a ghost at 700 is
        // tapped at 672.
        target.y = std::clamp(target.y, 0.15f * static_cast<float>(size_.y),
                              0.70f * static_cast<float>(size_.y));
        tap(target);
        // No pause follows the tap that completes the level, so the caller sees that moment, for
        // example a reveal that has just begun.
        if (!game_->level_completed) step_frame(seconds_between_taps);
    }
}

}  // namespace marbleton::testing
