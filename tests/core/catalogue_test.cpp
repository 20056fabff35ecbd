// The model catalogue against its design tables, and the grid arithmetic that places bricks
// on the plate.

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue.hpp"
#include "platform/app/backend.hpp"
#include "platform/app/platform.hpp"
#include "scripts/main.hpp"

namespace marbleton {
namespace {

// Positions and heights are float products of decimal constants, so they are compared within this
// tolerance and not for equality.
constexpr float kEps = 1e-4f;

// Compares axis by axis, so a failure shows which coordinate is off.
void expect_vec3_near(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// Space-separated words, as a set or in order.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Repeated words collapse, which suits the types and colours a model uses; where the number of
// repeats matters, words is used instead.
std::set<std::string> word_set(const std::string& text) {
    const std::vector<std::string> list = words(text);
    return {list.begin(), list.end()};
}

// The catalogue as designed, in level order: id, title, tier, collection, bricks per step.
struct CatalogueRow {
    const char* id;
    const char* title;
    const char* tier;
    const char* collection;
    // One number for each step, in order: "1 1 1 2" is four steps with five bricks.
    const char* bricks_per_step;
};

// Matched to MODELS by index, so a new model needs its row at the same place here and in kLayouts.
// The early rows hold 29 bricks, the medium 46 and the advanced 67, which makes the 142 that the
// test below expects.
const std::vector<CatalogueRow> kCatalogue = {
    {"duck", "Rubber Duck", "early", "Pond Friends", "1 1 1 2"},
    {"car", "Tiny Car", "early", "Wheels & Roads", "1 2 1 2"},
    {"flower", "Sunny Flower", "early", "Garden Patch", "1 1 2 3"},
    {"tree", "Block Tree", "early", "Garden Patch", "1 1 1 2"},
    {"boat", "Sailboat", "early", "Pond Friends", "1 2 1 2"},
    {"house", "Cozy House", "medium", "Town Builds", "2 2 1 2 2"},
    {"fire_truck", "Fire Truck", "medium", "Town Builds", "1 4 2 1 2"},
    {"helicopter", "Rescue Copter", "medium", "Sky Fleet", "1 2 1 2 1"},
    {"robot", "Block Bot", "medium", "Sky Fleet", "1 2 1 2 4"},
    {"castle", "Mini Castle", "medium", "Royal Blocks", "2 3 1 3 1"},
    {"city_block", "City Block", "advanced", "Metro Bricks", "3 3 3 3 3 2"},
    {"space_station", "Space Station", "advanced", "Orbit Works", "1 2 2 2 3 2"},
    {"dragon", "Friendly Dragon", "advanced", "Fantasy Forge", "1 2 2 3 2 3"},
    {"pirate_ship", "Pirate Ship", "advanced", "Fantasy Forge", "1 2 1 3 2 2"},
    {"train", "Block Train", "advanced", "Metro Bricks", "1 4 1 4 1 3"},
};

// The bounds each layout keeps to: types and colours used (exactly), the types of the bricks
// turned by 90 degrees (all others unturned), the top layer and the footprint in cells.
struct LayoutRow {
    const char* id;
    const char* types;
    const char* colors;
    // One word for each turned brick, repeats included: "1x4 1x4" means two of them. Empty when
    // none is turned.
    const char* turned;
    // The highest gz in use, counted from 0, so 2 means that the bricks start on layers 0 to 2.
    int top_layer;
    // Cells along gx, from the lowest edge to the highest over the whole model.
    int width;
    // Cells along gy, measured the same way.
    int depth;
};

const std::vector<LayoutRow> kLayouts = {
    {"duck", "1x1 1x2 2x2", "yellow orange", "", 2, 2, 4},
    {"car", "1x1 1x2 2x4", "red blue yellow white black", "", 1, 4, 4},
    {"flower", "1x1 1x2 plate_1x2", "red yellow green", "", 2, 3, 3},
    {"tree", "1x1 1x2 2x2", "green orange", "", 4, 2, 3},
    {"boat", "1x1 1x2 2x4 1x4", "red blue yellow white", "1x4", 3, 5, 7},
    {"house", "1x1 1x2 2x4 1x4", "red blue yellow green white", "2x4", 2, 7, 4},
    {"fire_truck", "1x1 1x2 2x4 1x4", "red blue yellow white black", "1x4", 2, 4, 4},
    {"helicopter", "1x1 1x2 2x2 1x4", "red blue yellow black transparent", "1x4", 3, 4, 5},
    {"robot", "1x1 1x2 2x2", "red blue yellow white black", "", 3, 4, 4},
    {"castle", "1x1 1x2 2x2 2x4", "red blue white", "2x4", 3, 6, 5},
    {"city_block", "1x1 1x2 2x2 2x4 1x4", "red blue yellow green white orange black", "2x4", 3, 11,
     5},
    {"space_station", "1x1 1x2 2x2 2x4 1x4", "red blue yellow green white orange transparent",
     "1x4 1x4", 3, 8, 7},
    {"dragon", "1x1 1x2 2x2 2x4", "red yellow green orange black", "", 2, 7, 5},
    {"pirate_ship", "1x1 1x2 2x2 2x4 1x4", "red yellow white orange black", "1x4", 2, 6, 4},
    {"train", "1x1 2x4", "red blue yellow green white orange black", "", 1, 10, 4},
};

// Needed because the lookups do not fail on a wrong name: the size functions treat an unknown type
// as a 1x1.
bool is_known_type(const std::string& type) {
    return std::any_of(BRICK_TYPES.begin(), BRICK_TYPES.end(),
                       [&](const BrickTypeInfo& info) { return type == info.id; });
}

// brick_color answers white for a name it does not know, so a misspelt colour raises no error of
// its own.
bool is_known_color(const std::string& color) {
    return std::any_of(BRICK_COLORS.begin(), BRICK_COLORS.end(),
                       [&](const BrickColor& entry) { return color == entry.name; });
}

TEST(Catalogue, EveryModelMatchesItsDesignTables) {
    // Both sizes are asserted before the loop, since one index runs through the three lists and a
    // short one would be read past its end.
    ASSERT_EQ(MODELS.size(), kCatalogue.size());
    ASSERT_EQ(MODELS.size(), kLayouts.size());
    int total = 0;
    for (size_t i = 0; i < MODELS.size(); ++i) {
        const CatalogueRow& row = kCatalogue[i];
        const LayoutRow& layout = kLayouts[i];
        const ModelDef& model = MODELS[i];
        SCOPED_TRACE("level " + std::to_string(i + 1) + " " + row.id);
        // Ends the test if the two tables here have drifted apart, as the comparisons that follow
        // would then mix two models.
        ASSERT_STREQ(layout.id, row.id);

        EXPECT_EQ(model.id, row.id);
        EXPECT_EQ(model.title, row.title);
        EXPECT_EQ(model.tier, row.tier);
        EXPECT_EQ(model.collection, row.collection);

        std::vector<std::string> per_step;
        std::set<std::string> types;
        std::set<std::string> colors;
        std::vector<std::string> turned;
        // A model without bricks keeps -1, which no row expects.
        int top_layer = -1;
        for (const StepDef& step : model.steps) {
            // Kept as text so that the list compares directly with the words of the row.
            per_step.push_back(std::to_string(step.bricks.size()));
            for (const BrickDef& brick : step.bricks) {
                EXPECT_TRUE(is_known_type(brick.type)) << brick.type;
                EXPECT_TRUE(is_known_color(brick.color)) << brick.color;
                EXPECT_TRUE(brick.rot == 0 || brick.rot == 90) << brick.rot;
                EXPECT_GE(brick.gz, 0);
                types.insert(brick.type);
                colors.insert(brick.color);
                // A list and not a set, so that two turned bricks of one type count as two.
                if (brick.rot == 90) turned.push_back(brick.type);
                top_layer = std::max(top_layer, brick.gz);
            }
        }
        std::vector<std::string> expected_turned = words(layout.turned);
        // Both lists are sorted because the row gives how many bricks of each type are turned, not
        // the order in which they are placed.
        std::sort(turned.begin(), turned.end());
        std::sort(expected_turned.begin(), expected_turned.end());

        EXPECT_EQ(per_step, words(row.bricks_per_step));
        EXPECT_EQ(types, word_set(layout.types));
        EXPECT_EQ(colors, word_set(layout.colors));
        EXPECT_EQ(turned, expected_turned);
        EXPECT_EQ(top_layer, layout.top_layer);

        const ModelBounds bounds = Main::_compute_model_bounds(model);
        // The max edges lie one past the last cell, so the difference is the width itself: the
        // duck runs from 0 to 2 and is 2 cells wide.
        EXPECT_EQ(bounds.max_x - bounds.min_x, layout.width);
        EXPECT_EQ(bounds.max_y - bounds.min_y, layout.depth);
        total += Main::_count_model_bricks(model);
    }
    // Also checks _count_model_bricks, whose results are summed here, against the design's total.
    EXPECT_EQ(total, 142);
}

TEST(Catalogue, EveryStepHoldsABrick) {
    for (const ModelDef& model : MODELS) {
        // A model with no steps would pass the loop below without a single check.
        ASSERT_FALSE(model.steps.empty()) << model.id;
        for (const StepDef& step : model.steps) EXPECT_FALSE(step.bricks.empty()) << model.id;
    }
}

// Compares by index, so an entry inserted before or between these moves the later ones and fails.
// Entries are expected to exist for each name listed here.
TEST(Catalogue, TypeAndColorTablesKeepTheirOrder) {
    const std::vector<std::string> types = {"1x1", "1x2",   "2x2",       "2x4",     "1x4",
                                            "1x6", "slope", "plate_1x2", "tile_1x1"};
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(BRICK_TYPES[i].id, types[i]);
    const std::vector<std::string> colors = {"red",   "blue",   "yellow", "green",
                                             "white", "orange", "black",  "transparent"};
    for (size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(BRICK_COLORS[i].name, colors[i]);
}

TEST(Catalogue, ColorLookupFallsBackToPureWhite) {
    const glm::vec4 transparent = brick_color("transparent");
    EXPECT_FLOAT_EQ(transparent.x, 0.75f);
    // An alpha below 1 is what makes this colour see-through.
    EXPECT_FLOAT_EQ(transparent.w, 0.55f);
    EXPECT_FLOAT_EQ(brick_color("white").x, 0.95f);
    // The fallback is full white at 1.0, not the table's "white" at 0.95, so the two can be told
    // apart.
    const glm::vec4 unknown = brick_color("purple");
    EXPECT_EQ(unknown, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
}

// Rows that leave out fields depend on these defaults, so changing one would move, turn or
// recolour bricks that do not name it.
TEST(Catalogue, BrickRecordWithNoKeysIsAWhiteOneByOneAtTheOrigin) {
    const BrickDef brick;
    EXPECT_EQ(brick.type, "1x1");
    EXPECT_EQ(brick.color, "white");
    EXPECT_EQ(brick.gx, 0);
    EXPECT_EQ(brick.gy, 0);
    EXPECT_EQ(brick.gz, 0);
    EXPECT_EQ(brick.rot, 0);
}

// A brick type and turn with the footprint they should give: w cells along gx and d along gy,
// after the turn. The height is in world units.
struct SizeCase {
    std::string type;
    int rot;
    int w;
    int d;
    float height;
};

TEST(BrickGrid, FootprintsAndHeights) {
    // Turns of 90 and 270 swap the two sides and 180 leaves them, so a 1x4 is 4 by 1, 1 by 4 and 4
    // by 1 again. Heights are multiples of 0.576: three for a brick, two for a slope, one for a
    // plate or tile. Unknown types take a 1 by 1 footprint, yet "plate_x" and "tile_2x2" still get
    // the flat height, so the height goes by the start of the name and not by the type table.
    const std::vector<SizeCase> cases = {
        {"1x1", 0, 1, 1, 1.728f},      {"1x2", 0, 1, 2, 1.728f},
        {"2x4", 0, 2, 4, 1.728f},      {"1x6", 0, 1, 6, 1.728f},
        {"1x4", 90, 4, 1, 1.728f},     {"1x4", 180, 1, 4, 1.728f},
        {"1x4", 270, 4, 1, 1.728f},    {"slope", 0, 2, 1, 1.152f},
        {"slope", 90, 1, 2, 1.152f},   {"plate_1x2", 0, 1, 2, 0.576f},
        {"tile_1x1", 0, 1, 1, 0.576f}, {"wedge", 0, 1, 1, 1.728f},
        {"wedge", 90, 1, 1, 1.728f},   {"plate_x", 0, 1, 1, 0.576f},
        {"tile_2x2", 0, 1, 1, 0.576f}, {"", 0, 1, 1, 1.728f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.type + " rot " + std::to_string(c.rot));
        EXPECT_EQ(Main::_brick_type_size(c.type, c.rot), std::make_pair(c.w, c.d));
        EXPECT_NEAR(Main::_brick_height_for_type(c.type), c.height, kEps);
    }
}

// The bounds fall back to one cell, 0 to 1 on both axes, and not to zero size. The offset follows
// from it: half a cell of 0.48 is 0.24, taken negative.
TEST(BrickGrid, EmptyModelHasUnitBoundsAndNoBricks) {
    ModelDef no_steps;
    ModelDef empty_steps;
    // Steps without bricks are a separate case from no steps at all, and must give the same
    // result.
    empty_steps.steps = {StepDef{}, StepDef{}};
    for (const ModelDef* model : {&no_steps, &empty_steps}) {
        const ModelBounds bounds = Main::_compute_model_bounds(*model);
        EXPECT_EQ(bounds.min_x, 0);
        EXPECT_EQ(bounds.min_y, 0);
        EXPECT_EQ(bounds.max_x, 1);
        EXPECT_EQ(bounds.max_y, 1);
        expect_vec3_near(Main::_center_model_offset(bounds), {-0.24f, 0.0f, -0.24f});
        EXPECT_EQ(Main::_count_model_bricks(*model), 0);
    }
}

// The 2x2 at (3, -2) covers 3 to 5 along gx and -2 to 0 along gy. The second 2x2 stands above it
// and the 1x1 at (4, -1) falls inside, so layers 4 and 7 change nothing. Negative cells are
// allowed, and the lower edge must follow them instead of stopping at 0.
TEST(BrickGrid, BoundsIgnoreLayersAndCountTurnedFootprints) {
    ModelDef column;
    column.steps = {
        StepDef{{BrickDef{"2x2", "red", 3, -2, 0, 0}}},
        StepDef{{BrickDef{"2x2", "red", 3, -2, 4, 0}, BrickDef{"1x1", "red", 4, -1, 7, 0}}}};
    const ModelBounds stacked = Main::_compute_model_bounds(column);
    EXPECT_EQ(stacked.min_x, 3);
    EXPECT_EQ(stacked.min_y, -2);
    EXPECT_EQ(stacked.max_x, 5);
    EXPECT_EQ(stacked.max_y, 0);
    EXPECT_EQ(Main::_count_model_bricks(column), 3);

    // Turned by 90 degrees, the 1x4 at (1, 2) covers 1 to 5 along gx and 2 to 3 along gy. Bounds
    // taken from the unturned size would come out as 1 by 4.
    ModelDef turned;
    turned.steps = {StepDef{{BrickDef{"1x4", "red", 1, 2, 1, 90}}}};
    const ModelBounds crosswise = Main::_compute_model_bounds(turned);
    EXPECT_EQ(crosswise.max_x - crosswise.min_x, 4);
    EXPECT_EQ(crosswise.max_y - crosswise.min_y, 1);
}

// The separator stays even when both parts are empty, so a key has the same shape for any input.
TEST(BrickGrid, TrayKeyJoinsTypeAndColor) {
    EXPECT_EQ(Main::_tray_key("2x2", "yellow"), "2x2|yellow");
    EXPECT_EQ(Main::_tray_key("plate_1x2", "green"), "plate_1x2|green");
    EXPECT_EQ(Main::_tray_key("", ""), "|");
}

// World positions read the controller's model offset, so these run on a controller over a
// headless platform that is never started.
class BrickWorldPos : public ::testing::Test {
  protected:
    // Declared before m, which is built from it: members are constructed in the order of
    // declaration and destroyed in reverse, so the platform outlasts the controller.
    mb::Platform platform{std::make_unique<mb::HeadlessBackend>(glm::ivec2{540, 960}),
                          std::make_unique<mb::ManualClock>(), mb::FileRoots{},
                          mb::Platform::default_font_path()};
    Main m{platform};
};

TEST_F(BrickWorldPos, DuckBricksLandWhereTheWorkedExampleSays) {
    const ModelDef& duck = MODELS.front();
    const ModelBounds bounds = Main::_compute_model_bounds(duck);
    EXPECT_EQ(bounds.min_x, 0);
    EXPECT_EQ(bounds.min_y, 0);
    EXPECT_EQ(bounds.max_x, 2);
    EXPECT_EQ(bounds.max_y, 4);

    // Has to be set before _brick_world_pos is called, which adds it to the brick's place. Half of
    // 2 and of 4 cells at 0.48 gives 0.48 and 0.96, negated so that the model is centred on the
    // origin.
    m.model_offset = Main::_center_model_offset(bounds);
    expect_vec3_near(m.model_offset, {-0.48f, 0.0f, -0.96f});

    // Centres of the bricks in building order. Height 0.864 is half of a 1.728 brick standing on
    // layer 0, and a layer adds 0.576, so 1.44 and 2.016 belong to layers 1 and 2.
    const std::vector<glm::vec3> expected = {{0.0f, 0.864f, -0.48f},
                                             {0.0f, 1.44f, -0.48f},
                                             {-0.24f, 0.864f, 0.48f},
                                             {-0.24f, 2.016f, -0.72f},
                                             {-0.24f, 2.016f, -0.24f}};
    size_t n = 0;
    for (const StepDef& step : duck.steps) {
        for (const BrickDef& b : step.bricks) {
            // Guards expected[n] below against a model with more bricks than the list; the check
            // after the loops catches one with fewer.
            ASSERT_LT(n, expected.size());
            SCOPED_TRACE("brick " + std::to_string(n));
            expect_vec3_near(m._brick_world_pos(b.gx, b.gy, b.gz, b.type, b.rot), expected[n]);
            ++n;
        }
    }
    EXPECT_EQ(n, expected.size());
}

// The turned 1x4 at (1, 2) is 4 cells by 1, so its centre is at cell 3 along gx and 2.5 along gy.
// That gives 3 x 0.48 - 1.2 = 0.24 and 2.5 x 0.48 - 1.68 = -0.48; on layer 1 the height is 0.576 +
// 0.864 = 1.44. The 1x1 at the origin has its centre half a cell in: 0.24 - 1.2 = -0.96 and 0.24 -
// 1.68 = -1.44.
TEST_F(BrickWorldPos, TurnedBrickSitsOverItsSwappedFootprint) {
    m.model_offset = Main::_center_model_offset(ModelBounds{0, 0, 5, 7});
    expect_vec3_near(m.model_offset, {-1.2f, 0.0f, -1.68f});
    expect_vec3_near(m._brick_world_pos(1, 2, 1, "1x4", 90), {0.24f, 1.44f, -0.48f});
    // Defaults: an unturned 1x1.
    expect_vec3_near(m._brick_world_pos(0, 0, 0), {-0.96f, 0.864f, -1.44f});
}

}  // namespace
}  // namespace marbleton
