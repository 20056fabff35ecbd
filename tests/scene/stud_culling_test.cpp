// Which studs are hidden: those buried in a brick at rest above them, and only those; a brick
// still popping in or being taken away hides nothing.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

BrickDef brick(const char* type, int gx, int gy, int gz) {
    BrickDef b;
    b.type = type;
    b.color = "red";
    b.gx = gx;
    b.gy = gy;
    b.gz = gz;
    return b;
}

int visible_studs(const mb::Node3D& root) {
    int visible = 0;
    for (const auto& child : root.children()) visible += child->name == "Stud" && child->visible;
    return visible;
}

int hidden_plate_studs(const mb::Node3D& build_root) {
    int hidden = 0;
    for (const auto& child : build_root.children()) {
        hidden += child->name == "BaseplateStud" && !child->visible;
    }
    return hidden;
}

struct CoverCase {
    const char* what;
    BrickDef upper;
    float upper_scale;  // 1: at rest
    int lower_studs_shown;
    int upper_studs;  // all shown: nothing stands on the upper brick
};

// The lower brick is a 2x2 standard brick on the plate at the origin, three layers tall.
const CoverCase kCases[] = {
    {"a 2x2 right on top", brick("2x2", 0, 0, 3), 1.0f, 0, 4},
    {"a 2x2 popping in on top", brick("2x2", 0, 0, 3), 0.18f, 4, 4},
    {"a 2x2 past the end of its pop-in", brick("2x2", 0, 0, 3), 1.12f, 4, 4},
    {"a 2x2 a layer higher", brick("2x2", 0, 0, 4), 1.0f, 4, 4},
    {"a 2x2 shifted by one cell", brick("2x2", 1, 0, 3), 1.0f, 2, 4},
    {"a 1x1 on one cell", brick("1x1", 0, 0, 3), 1.0f, 3, 1},
    {"a plate on two cells", brick("plate_1x2", 0, 0, 3), 1.0f, 2, 2},
    {"a tile on one cell", brick("tile_1x1", 1, 1, 3), 1.0f, 3, 0},
    {"a slope on top, tilted", brick("slope", 0, 0, 3), 1.0f, 4, 0},
};

TEST(StudCulling, HidesOnlyStudsBuriedInABrickAtRest) {
    GameHarness h;
    Main& g = h.game();
    for (const CoverCase& c : kCases) {
        g._clear_build_nodes();
        h.step_frame();
        ASSERT_EQ(hidden_plate_studs(*g.build_root), 0) << c.what;
        const BrickVisual lower = g._place_brick_visual(brick("2x2", 0, 0, 0), false, g.solid_root);
        const BrickVisual upper = g._place_brick_visual(c.upper, false, g.solid_root);
        upper.root.lock()->scale = glm::vec3(c.upper_scale);
        h.step_frame(0.0f);
        EXPECT_EQ(visible_studs(*lower.root.lock()), c.lower_studs_shown) << c.what;
        EXPECT_EQ(visible_studs(*upper.root.lock()), c.upper_studs) << c.what;
        // The plate's studs under the lower brick (cell corners inside its footprint).
        EXPECT_GT(hidden_plate_studs(*g.build_root), 0) << c.what;

        upper.root.lock()->queue_free();
        h.step_frame(0.0f);
        EXPECT_EQ(visible_studs(*lower.root.lock()), 4) << c.what << ", the upper one taken away";
    }
}

}  // namespace
}  // namespace marbleton
