// The brick factory, the shared ghost pulse, the focus on the next ghost and the pop-in.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::fixture_model;
using testing::GameHarness;
using testing::row_step;

// The root's first child is the body and the rest are studs, hence the minus one. The cast comes
// before the subtraction so that a root without children gives -1 and not a huge unsigned number.
int stud_count(const BrickVisual& visual) {
    return static_cast<int>(visual.root->children().size()) - 1;
}

TEST(BrickFactory, BodiesAndStudsPerType) {
    GameHarness h;
    // A cell is 0.48 wide and a layer 0.576 high, with the first number of the type along x and
    // the second along z: 2x4 is 0.96 by 1.92 with 8 studs. An unknown type such as "mystery"
    // falls back to the size and single stud of a 1x1.
    struct Case {
        const char* type;
        glm::vec3 size;
        int studs;
    };
    const Case cases[] = {
        {"1x1", {0.48f, 1.728f, 0.48f}, 1},       {"2x4", {0.96f, 1.728f, 1.92f}, 8},
        {"1x6", {0.48f, 1.728f, 2.88f}, 6},       {"slope", {0.96f, 1.152f, 0.48f}, 0},
        {"plate_1x2", {0.48f, 0.576f, 0.96f}, 2}, {"tile_1x1", {0.48f, 0.576f, 0.48f}, 0},
        {"mystery", {0.48f, 1.728f, 0.48f}, 1}};
    for (const Case& c : cases) {
        const BrickVisual v = h.game()._create_brick_mesh_instance(c.type, "red", false);
        const mb::MeshInstance3D& body = *v.body.get();
        const glm::vec3 size = body.mesh->aabb_max() - body.mesh->aabb_min();
        EXPECT_NEAR(glm::length(size - c.size), 0.0f, 1e-4f) << c.type;
        EXPECT_EQ(stud_count(v), c.studs) << c.type;
        // The slope's tilt is a rotation of the node, so the mesh bounds above are those of the
        // untilted box.
        EXPECT_EQ(body.rotation_degrees.z, std::string(c.type) == "slope" ? 18.0f : 0.0f);
    }
    // Studs sit on the top face, cell by cell with i outermost.
    const BrickVisual v = h.game()._create_brick_mesh_instance("2x4", "red", false);
    // The first stud is half a cell in from the corner: x is -0.48 + 0.24 and z is -0.96 + 0.24.
    // The second keeps x and moves one cell of 0.48 along z.
    const auto& first = v.root->children()[1];
    const auto& second = v.root->children()[2];
    EXPECT_NEAR(first->position.x, -0.24f, 1e-5f);
    EXPECT_NEAR(first->position.y, 0.864f + 0.072f, 1e-5f);
    EXPECT_NEAR(first->position.z, -0.72f, 1e-5f);
    EXPECT_NEAR(second->position.z, -0.24f, 1e-5f);
}

TEST(BrickFactory, GhostAndSolidMaterials) {
    GameHarness h;
    Main& g = h.game();
    const BrickVisual ghost = g._create_brick_mesh_instance("1x2", "transparent", true);
    EXPECT_TRUE(ghost.material->transparent);
    EXPECT_FLOAT_EQ(ghost.material->albedo.w, 0.42f);
    EXPECT_FLOAT_EQ(ghost.material->roughness, 0.26f);
    auto* stud = static_cast<mb::MeshInstance3D*>(ghost.root->children()[1].get());
    // The studs need a material of their own, or the pulse written to the body's alpha would
    // change them too.
    EXPECT_NE(stud->material, ghost.material);
    EXPECT_FLOAT_EQ(stud->material->albedo.w, 0.55f);

    // The colour "transparent" alone does not switch on blending: a solid brick keeps the alpha of
    // 0.55 in its albedo, but its transparent flag stays off.
    const BrickVisual solid = g._create_brick_mesh_instance("1x2", "transparent", false);
    EXPECT_FALSE(solid.material->transparent);
    EXPECT_EQ(solid.material->albedo, glm::vec4(0.75f, 0.85f, 0.95f, 0.55f));
    const BrickVisual unknown = g._create_brick_mesh_instance("1x1", "purple", false);
    EXPECT_EQ(unknown.material->albedo, glm::vec4(1.0f));
}

TEST(GhostEffects, PulseInPhaseWithTheNextGhostLiftedAndEnlarged) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green"})}));
    Main& g = h.game();
    for (int i = 0; i < 7; ++i) h.step_frame(0.05f);
    // Worked out from the game's own clock, so the number of frames run before does not matter.
    // The pulse moves between 0.24 and 0.52, and the next ghost's lift of 0.2 takes it to 0.72 at
    // most.
    const float pulse = 0.38f + 0.14f * std::sin(4.2f * g.ghost_pulse_time);
    const auto alpha = [&](int i) {
        return g.ghost_bricks[static_cast<std::size_t>(i)]->node.material->albedo.w;
    };
    const auto body_scale = [&](int i) {
        return g.ghost_bricks[static_cast<std::size_t>(i)]->node.body->scale.x;
    };
    EXPECT_NEAR(alpha(0), pulse + 0.2f, 1e-5f);
    EXPECT_NEAR(alpha(1), pulse, 1e-5f);
    EXPECT_NEAR(alpha(2), pulse, 1e-5f);
    EXPECT_FLOAT_EQ(body_scale(0), 1.06f);
    EXPECT_FLOAT_EQ(body_scale(1), 1.0f);
    // The studs keep their own alpha.
    auto* stud =
        static_cast<mb::MeshInstance3D*>(g.ghost_bricks[1]->node.root->children()[1].get());
    EXPECT_FLOAT_EQ(stud->material->albedo.w, 0.55f);

    // Placing the first ghost leaves the indices in ghost_bricks as they were, so 1 becomes the
    // next ghost and 2 still waits. The pulse is computed anew below because the clock has moved
    // on.
    h.tap(h.screen_of_ghost(*g.ghost_bricks[0]));
    h.step_frame(0.05f);
    const float next_pulse = 0.38f + 0.14f * std::sin(4.2f * g.ghost_pulse_time);
    EXPECT_FLOAT_EQ(body_scale(1), 1.06f);
    EXPECT_NEAR(alpha(1), next_pulse + 0.2f, 1e-5f);
    EXPECT_NEAR(alpha(2), next_pulse, 1e-5f);
}

TEST(PopIn, GrowsOvershootsAndSettlesAndEndsWithAnUndoneBrick) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green"})}));
    Main& g = h.game();
    h.queue_touch(h.screen_of_ghost(*g.ghost_bricks[0]), true);
    // A frame of zero length handles the touch without advancing the animation, so the starting
    // scale can still be seen. The peak comes after 0.11 s and the rest size by 0.21 s.
    h.step_frame(0.0f);
    ASSERT_EQ(g.solid_bricks.size(), 1u);
    mb::Node3D* solid = g.solid_bricks[0].root.get();
    EXPECT_FLOAT_EQ(solid->scale.x, 0.18f);
    h.step_frame(0.11f);
    EXPECT_NEAR(solid->scale.x, 1.12f, 1e-4f);
    h.step_frame(0.1f);
    EXPECT_FLOAT_EQ(solid->scale.x, 1.0f);

    // An undo during the pop-in removes the brick; its animation ends with it.
    h.queue_touch(h.screen_of_ghost(*g.ghost_bricks[1]), true);
    h.step_frame(0.0f);
    // A handle can still be asked whether the node lives after the undo, where a raw pointer would
    // dangle.
    const mb::Handle<mb::Node3D> second = g.solid_bricks[1].root;
    // Less than the 0.11 s of growth, so the undo lands in the middle of the pop-in.
    h.step_frame(0.05f);
    h.press(g.undo_button);
    // Half a second runs past the point where the pop-in would have ended, so a tween still
    // holding the removed node would be stepped here.
    for (int i = 0; i < 10; ++i) h.step_frame(0.05f);
    EXPECT_FALSE(second.alive());
    EXPECT_EQ(h.platform().tweens().active_count(), 0u);
}

}  // namespace
}  // namespace marbleton
