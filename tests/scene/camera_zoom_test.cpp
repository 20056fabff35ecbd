// Zoom beyond the framing: the wheel and a pinch move the build camera along its line of
// sight and scale the showroom's orbit, within bounds; every framing resets them; a pinch or
// a wheel never builds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <glm/trigonometric.hpp>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

const glm::vec2 kBuildArea{270.0f, 430.0f};
// The build camera looks 22 degrees down; the framed distance runs to the plate.
const glm::vec3 kForward{0.0f, -std::sin(glm::radians(22.0f)), -std::cos(glm::radians(22.0f))};

float framed_distance(const Main& g) {
    return g.framed_camera_position.y / -kForward.y;
}

// How far the camera stands behind its framed place, in framed distances, plus one.
float zoom_seen(const Main& g) {
    return 1.0f +
           glm::dot(g.framed_camera_position - g.camera->position, kForward) / framed_distance(g);
}

float off_the_line_of_sight(const Main& g) {
    const glm::vec3 moved = g.camera->position - g.framed_camera_position;
    return glm::length(moved - glm::dot(moved, kForward) * kForward);
}

TEST(CameraZoom, TheWheelMovesTheBuildCameraAlongItsLineOfSightWithinBounds) {
    GameHarness h;
    Main& g = h.game();
    ASSERT_EQ(g.current_model.id, "duck");
    EXPECT_EQ(g.framed_camera_position, glm::vec3(0.0f, 2.4f, 5.5f));
    struct Turn {
        float notches;  // + pushed away: closer
        float zoom;
    };
    const Turn turns[] = {{-1.0f, 1.12f},
                          {-2.0f, 1.12f * 1.12f * 1.12f},
                          {-20.0f, 2.0f},
                          {1.0f, 2.0f / 1.12f},
                          {30.0f, 1.0f},
                          {0.5f, 1.0f},
                          {-0.5f, std::sqrt(1.12f)}};
    for (const Turn& turn : turns) {
        h.queue_wheel(kBuildArea, turn.notches);
        h.step_frame();
        EXPECT_NEAR(g.build_zoom, turn.zoom, 1e-4f) << turn.notches;
        EXPECT_NEAR(zoom_seen(g), turn.zoom, 1e-4f) << turn.notches;
        EXPECT_NEAR(off_the_line_of_sight(g), 0.0f, 1e-4f);
        EXPECT_EQ(g.camera->rotation_degrees, glm::vec3(-22.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(g._placed_count(), 0);

    // Zoomed out all the way, the duck's head and the top of its stud come into view below
    // the HUD; as framed they stand above it.
    const glm::vec3 head_top = g._brick_world_pos(0, 0, 2, "1x1") + glm::vec3(0.0f, 1.01f, 0.0f);
    h.queue_wheel(kBuildArea, 30.0f);
    h.step_frame();
    EXPECT_LT(h.screen_of(head_top).y, 0.14f * 960.0f);
    h.queue_wheel(kBuildArea, -30.0f);
    h.step_frame();
    EXPECT_GT(h.screen_of(head_top).y, 0.14f * 960.0f);

    // Picking follows the moved camera: a tap on the ghost still places it.
    h.tap(h.screen_of_ghost(*g.ghost_bricks[0]));
    EXPECT_EQ(g._placed_count(), 1);
}

TEST(CameraZoom, TheWheelOverAPanelScrollsThePanelNotTheCamera) {
    GameHarness h;
    Main& g = h.game();
    const mb::Rect tray = g.tray_panel->get_global_rect();
    h.queue_wheel(tray.position + tray.size * 0.5f, -3.0f);
    // The bar's buttons, not the gaps between them: the scene shows through those.
    const mb::Rect bar = h.find_button("Showroom")->get_global_rect();
    h.queue_wheel(bar.position + bar.size * 0.5f, -3.0f);
    h.step_frame();
    EXPECT_FLOAT_EQ(g.build_zoom, 1.0f);
}

TEST(CameraZoom, EveryFramingAndEveryShowroomEntryResetsIt) {
    struct Framing {
        const char* what;
        std::function<void(GameHarness&)> act;
    };
    const Framing framings[] = {
        {"Restart", [](GameHarness& h) { h.press(h.find_button("Restart")); }},
        {"another level", [](GameHarness& h) { h.game()._start_level(3); }},
        {"level completed and Next",
         [](GameHarness& h) {
             h.play_to_completion();
             h.press(h.find_button("Next"));
         }},
        {"a showroom visit and back",
         [](GameHarness& h) {
             h.view_in_showroom("tree");
             h.press(h.find_button("Back to Build"));
         }},
    };
    for (const Framing& framing : framings) {
        GameHarness h;
        Main& g = h.game();
        h.queue_wheel(kBuildArea, -20.0f);
        h.step_frame();
        ASSERT_FLOAT_EQ(g.build_zoom, 2.0f);
        framing.act(h);
        EXPECT_FLOAT_EQ(g.build_zoom, 1.0f) << framing.what;
        EXPECT_EQ(g.camera->position, g.framed_camera_position) << framing.what;
    }

    // In the showroom the orbit's own zoom starts afresh at each entry.
    GameHarness h;
    Main& g = h.game();
    h.view_in_showroom("tree");
    h.queue_wheel(kBuildArea, -3.0f);
    h.step_frame();
    EXPECT_GT(g.showroom_zoom, 1.0f);
    h.view_in_showroom("copter");
    EXPECT_FLOAT_EQ(g.showroom_zoom, 1.0f);
}

float orbit_distance(const Main& g) {
    const int cells = std::max(g.model_bounds.max_x - g.model_bounds.min_x,
                               g.model_bounds.max_y - g.model_bounds.min_y);
    const float span = static_cast<float>(cells) * BRICK_UNIT;
    return glm::length(g.camera->position - glm::vec3(0.0f, span * 0.4f, 0.0f));
}

TEST(CameraZoom, TheShowroomOrbitsNearerOrFartherWithinBounds) {
    GameHarness h;
    Main& g = h.game();
    h.view_in_showroom("duck");
    EXPECT_NEAR(orbit_distance(g), 6.0f, 1e-3f);  // a small footprint orbits at 6
    struct Turn {
        float notches;
        float distance;
    };
    const Turn turns[] = {
        {-1.0f, 6.0f * 1.12f}, {-20.0f, 12.0f}, {2.0f, 12.0f / 1.12f / 1.12f}, {40.0f, 3.6f}};
    for (const Turn& turn : turns) {
        h.queue_wheel(kBuildArea, turn.notches);
        h.step_frame();
        EXPECT_NEAR(orbit_distance(g), turn.distance, 1e-3f) << turn.notches;
        EXPECT_FLOAT_EQ(g.showroom_yaw, 30.0f);
        EXPECT_FLOAT_EQ(g.showroom_pitch, -20.0f);
    }

    // A pinch apart brings the camera nearer and never turns it; a one-finger drag through
    // the same fingers turns it once.
    h.queue_wheel(kBuildArea, -20.0f);
    h.step_frame();
    h.pinch(kBuildArea, 100.0f, 150.0f);
    EXPECT_NEAR(orbit_distance(g), 12.0f / 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(g.showroom_yaw, 30.0f);
    EXPECT_FLOAT_EQ(g.showroom_pitch, -20.0f);
    h.finger_down(4, kBuildArea);
    h.finger_move(4, kBuildArea + glm::vec2(40.0f, 0.0f));
    h.finger_up(4, kBuildArea + glm::vec2(40.0f, 0.0f));
    h.step_frame();
    EXPECT_FLOAT_EQ(g.showroom_yaw, 30.0f + 40.0f * 0.35f);
    EXPECT_TRUE(g.placed_bricks.empty());
}

TEST(CameraZoom, APinchZoomsTheBuildViewAndNeverBuilds) {
    GameHarness h;
    Main& g = h.game();
    h.use_model(testing::fixture_model({testing::row_step({"1x1|red", "1x1|blue"})}));
    // Fingers closing from 200 to 100 apart: twice as far.
    const glm::vec2 on_ghost = h.screen_of_ghost(*g.ghost_bricks[0]);
    h.pinch(on_ghost, 200.0f, 100.0f);
    EXPECT_NEAR(g.build_zoom, 2.0f, 1e-4f);
    h.pinch(on_ghost, 100.0f, 150.0f);
    EXPECT_NEAR(g.build_zoom, 2.0f / 1.5f, 1e-4f);
    h.pinch(on_ghost, 100.0f, 400.0f);
    EXPECT_FLOAT_EQ(g.build_zoom, 1.0f);
    EXPECT_EQ(g._placed_count(), 0);

    // A pinch whose first finger lands on a tray piece picks nothing.
    mb::Button* piece = h.tray_button("1x1|red");
    ASSERT_NE(piece, nullptr);
    const glm::vec2 on_piece = piece->get_global_rect().position + glm::vec2(10.0f, 10.0f);
    h.pinch(on_piece + glm::vec2(60.0f, 0.0f), 120.0f, 80.0f);
    EXPECT_EQ(g._placed_count(), 0);
    EXPECT_EQ(g.level_score, 0);
    EXPECT_TRUE(g.selected_tray_key.empty());

    // A lone finger is still a tap, and acts once though SDL copies it as a mouse press.
    h.finger_down(5, on_ghost);
    h.queue_mouse(on_ghost, true, mb::MouseButton::left, true);
    h.step_frame();
    EXPECT_EQ(g._placed_count(), 0);  // no pinch can be ruled out yet
    h.finger_up(5, on_ghost);
    h.step_frame();
    EXPECT_EQ(g._placed_count(), 1);
}

}  // namespace
}  // namespace marbleton
