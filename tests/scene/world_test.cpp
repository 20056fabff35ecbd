// The world's fixed layout, camera framing, the reveal and whole-model display.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

// The first stud found sets the reference mesh and the others are compared with it by pointer, so
// a stud given an equal copy of the mesh would fail. The expected numbers fit a square grid of 15
// by 15 studs: with 7 studs on either side of the centre one, 3.36 is 7 spacings of 0.48.
TEST(World, PlateHas225StudsWithinItsBorder) {
    GameHarness h;
    Main& g = h.game();
    int studs = 0;
    float extent = 0.0f;
    const mb::Mesh* shared_mesh = nullptr;
    for (const auto& child : g.build_root->children()) {
        if (child->name != "BaseplateStud") continue;
        ++studs;
        extent = std::max({extent, std::abs(child->position.x), std::abs(child->position.z)});
        auto* stud = static_cast<mb::MeshInstance3D*>(child.get());
        if (!shared_mesh) shared_mesh = stud->mesh.get();
        EXPECT_EQ(stud->mesh.get(), shared_mesh);
    }
    EXPECT_EQ(studs, 225);
    EXPECT_NEAR(extent, 3.36f, 1e-5f);
    EXPECT_EQ(h.platform().scene().camera.get(), g.camera);
    EXPECT_EQ(g.world->children().size(), 5u);  // camera, picture, build root, two lights
    EXPECT_EQ(g.background_material->albedo.w, 0.0f);
}

TEST(World, CameraFramesTheFootprintOnly) {
    GameHarness h;
    Main& g = h.game();
    struct Case {
        ModelBounds bounds;
        glm::vec3 position;
    };
    // The first and third footprints differ in size and place yet expect the same height and
    // distance, 2.4 and 5.5; the larger second one moves the camera up and back. The tilt stays at
    // -22 degrees throughout.
    for (const Case& c :
         {Case{{0, 0, 4, 2}, {0.0f, 2.4f, 5.5f}}, Case{{0, 0, 10, 3}, {0.0f, 4.32f, 8.64f}},
          Case{{-2, 1, 3, 4}, {0.0f, 2.4f, 5.5f}}}) {
        g.model_bounds = c.bounds;
        g._frame_camera_on_model();
        EXPECT_NEAR(g.camera->position.y, c.position.y, 1e-4f);
        EXPECT_NEAR(g.camera->position.z, c.position.z, 1e-4f);
        EXPECT_EQ(g.camera->rotation_degrees, glm::vec3(-22.0f, 0.0f, 0.0f));
    }
}

TEST(World, RevealFadesInAndALevelStartStopsIt) {
    GameHarness h;
    Main& g = h.game();
    h.play_to_completion();
    ASSERT_TRUE(g.level_completed);
    for (int i = 0; i < 40; ++i) h.step_frame(1.0f / 60.0f);
    // Half way through the sine curve (0.683 of 1.35 s): about 0.46 * (1 - cos(pi / 2)).
    EXPECT_NEAR(g.background_material->albedo.w, 0.46f, 0.03f);
    // Six frames of 0.25 s add 1.5 s, longer than the whole 1.35 s fade, so the value must have
    // come to rest at its end, 0.92, twice the 0.46 of the half-way point.
    for (int i = 0; i < 6; ++i) h.step_frame(0.25f);
    EXPECT_FLOAT_EQ(g.background_material->albedo.w, 0.92f);

    h.press(h.find_button("Restart"));
    EXPECT_EQ(g.background_material->albedo.w, 0.0f);

    // A reveal still running when a level starts writes nothing more.
    h.play_to_completion();
    ASSERT_TRUE(g.level_completed);
    // At 0.3 s the fade has begun but is far from its end, which the restart needs to interrupt.
    // The 2 s that follow outlast the remainder, so a fade that was still alive would leave a
    // value above zero.
    h.step_frame(0.3f);
    EXPECT_GT(g.background_material->albedo.w, 0.0f) << g.reveal_serial;
    h.press(h.find_button("Restart"));
    for (int i = 0; i < 8; ++i) h.step_frame(0.25f);
    EXPECT_EQ(g.background_material->albedo.w, 0.0f);
}

TEST(World, WholeModelSolidsAndClearing) {
    GameHarness h;
    Main& g = h.game();
    g.current_model = MODELS[10];
    g._build_full_model_solids();
    h.step_frame();
    EXPECT_EQ(g.solid_root->children().size(), 17u);
    EXPECT_TRUE(g.solid_bricks.empty());
    EXPECT_EQ(g.solid_root->children().front()->scale, glm::vec3(1.0f));

    // A default ModelDef has no steps, so building it leaves nothing but the clearing of the
    // previous pieces to observe.
    g.current_model = ModelDef{};
    g._build_full_model_solids();
    h.step_frame();
    EXPECT_TRUE(g.solid_root->children().empty());
    EXPECT_TRUE(g.ghost_root->children().empty());
}

}  // namespace
}  // namespace marbleton
