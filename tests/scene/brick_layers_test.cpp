// Which bricks are drawn a hair larger so that shared faces never fight.

#include <gtest/gtest.h>

#include <vector>

#include "scene/brick_layers.hpp"
#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

// Colour plays no part in the layers.
BrickDef brick(const char* type, int gx, int gy, int gz, int rot = 0) {
    return testing::brick_at(type, "white", gx, gy, gz, rot);
}

// One row of the table: layers[i] is the layer expected for bricks[i]. The bricks stand in placing
// order, which decides who lies outside, so swapping two of them can change the expected numbers.
// Both lists need the same length, since the test compares the whole vectors.
struct LayerCase {
    const char* what;
    std::vector<BrickDef> bricks;
    std::vector<int> layers;
};

class CoplanarLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(CoplanarLayers, LaterBricksSharingAFaceLieOutside) {
    const LayerCase& c = GetParam();
    EXPECT_EQ(coplanar_layers(c.bricks), c.layers) << c.what;
}

// The bricks here are three grid layers tall, so one at gz 0 fills layers 0 to 2: a second at gz 1
// overlaps its side faces and gets 1, while one at gz 3 starts where the first ends and stays at
// 0. In the last case the 2x4 gets 1 from the first 2x2 alone, as the one at gx 4 is out of its
// reach.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoplanarLayers,
    ::testing::Values(
        LayerCase{"one brick", {brick("2x2", 0, 0, 0)}, {0}},
        LayerCase{"stacked on the next layer: four side faces in common",
                  {brick("2x2", 0, 0, 0), brick("2x2", 0, 0, 1)},
                  {0, 1}},
        LayerCase{"three layers: each lies outside the one before",
                  {brick("1x1", 0, 0, 0), brick("1x1", 0, 0, 1), brick("1x1", 0, 0, 2)},
                  {0, 1, 2}},
        LayerCase{"three layers apart: the body ends where the next begins",
                  {brick("1x1", 0, 0, 0), brick("1x1", 0, 0, 3)},
                  {0, 0}},
        LayerCase{"side by side: faces meet back to back, nothing fights",
                  {brick("2x2", 0, 0, 0), brick("2x2", 2, 0, 0)},
                  {0, 0}},
        LayerCase{"in a row on one layer: tops meet only along an edge",
                  {brick("1x1", 0, 0, 0), brick("1x1", 1, 0, 0), brick("1x1", 2, 0, 0)},
                  {0, 0, 0}},
        LayerCase{"a 1x1 inside a 2x4 on its layer",
                  {brick("2x4", 0, 0, 0), brick("1x1", 1, 3, 0)},
                  {0, 1}},
        LayerCase{"a 1x1 in the middle of a 2x4's long side, one layer up",
                  {brick("2x4", 0, 0, 0), brick("1x1", 0, 1, 1)},
                  {0, 1}},
        LayerCase{"a turned 1x2 lies crosswise and shares the 2x2's front",
                  {brick("2x2", 0, 0, 0), brick("1x2", 0, 1, 1, 90)},
                  {0, 1}},
        LayerCase{"a plate on top of a brick shares no face",
                  {brick("2x2", 0, 0, 0), brick("plate_1x2", 0, 0, 3)},
                  {0, 0}},
        LayerCase{"the later of two unrelated bricks on a shared one",
                  {brick("2x2", 0, 0, 0), brick("2x2", 4, 0, 0), brick("2x4", 0, 0, 1)},
                  {0, 0, 1}}));

TEST(CoplanarLayers, SolidsGrowByTheirLayerGhostsKeepTheirSize) {
    testing::GameHarness h;
    Main& g = h.game();
    ModelDef model;
    // Same footprint, one layer up, as in the second layout above: the lower brick has layer 0 and
    // the upper one layer 1.
    model.steps = {StepDef{{brick("2x2", 0, 0, 0)}}, StepDef{{brick("2x2", 0, 0, 1)}}};
    g.current_model = model;
    const BrickDef& upper = model.steps[1].bricks[0];
    // Measured on the mesh, not on the node's scale, so the growth has to be in the mesh itself to
    // be seen here.
    const auto size = [](const BrickVisual& v) {
        return v.body->mesh->aabb_max() - v.body->mesh->aabb_min();
    };
    const BrickVisual solid = g._place_brick_visual(upper, false, g.solid_root);
    const BrickVisual ghost = g._place_brick_visual(upper, true, g.ghost_root);
    const BrickVisual lower = g._place_brick_visual(model.steps[0].bricks[0], false, g.solid_root);
    // Two cells of 0.48 by three layers of 0.576 by two cells of 0.48. The outset counts twice per
    // axis because both opposite faces move out by it.
    const glm::vec3 body(0.96f, 1.728f, 0.96f);
    EXPECT_NEAR(glm::length(size(solid) - (body + 2.0f * kBrickLayerOutset)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(size(ghost) - body), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(size(lower) - body), 0.0f, 1e-5f);
    // Position and turn stay those of the grid.
    EXPECT_EQ(solid.root->position, ghost.root->position);
    EXPECT_EQ(solid.root->position, g._brick_world_pos(0, 0, 1, "2x2"));
}

// Every catalogue model keeps its chains of shared faces short, so the largest outset stays
// far below a pixel.
TEST(CoplanarLayers, CatalogueChainsStayShort) {
    for (const ModelDef& model : MODELS) {
        // Build order matters, as a later brick is the one that moves outside.
        const std::vector<int> layers = coplanar_layers(bricks_in_build_order(model));
        // Starts at 0, so a model without bricks passes.
        int deepest = 0;
        for (int layer : layers) deepest = std::max(deepest, layer);
        EXPECT_LE(deepest, 4) << model.id;
    }
}

}  // namespace
}  // namespace marbleton
