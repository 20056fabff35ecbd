// Steps, completion, stars, progress records and level navigation, through real taps.

#include <gtest/gtest.h>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::brick_at;
using testing::GameHarness;

// Two steps: three bricks spread across the plate, then one on top.
ModelDef spread_model() {
    ModelDef m;
    m.id = "spread";
    m.title = "Spread";
    m.steps = {StepDef{{brick_at("1x1", "red", 0, 0), brick_at("1x1", "blue", 6, 0),
                        brick_at("1x1", "green", 3, 6)}},
               StepDef{{brick_at("2x2", "yellow", 2, 2, 1)}}};
    return m;
}

TEST(GhostPicking, ATapPlacesTheGhostUnderItOrElseTheNextOne) {
    GameHarness h;
    h.use_model(spread_model());
    Main& g = h.game();
    ASSERT_EQ(g.ghost_bricks.size(), 3u);

    // On the blue ghost: blue is placed although red is next.
    h.tap(h.screen_of_ghost(*g.ghost_bricks[1]));
    EXPECT_TRUE(g.ghost_bricks[1]->placed);
    EXPECT_FALSE(g.ghost_bricks[0]->placed);

    // Far from every ghost (plate corner): the next unplaced one, red.
    h.step_frame();
    h.tap({20.0f, 640.0f});
    EXPECT_TRUE(g.ghost_bricks[0]->placed);
    EXPECT_EQ(g.placed_bricks.back().color, "red");
    EXPECT_TRUE(g.selected_tray_key.empty());
}

TEST(GhostPicking, OnlyCentresWithin075OfTheRayCount) {
    GameHarness h;
    h.use_model(spread_model());
    Main& g = h.game();
    const GhostEntry& green = *g.ghost_bricks[2];
    const glm::vec3 centre = green.node.root->global_position();
    // Points beside the centre, at right angles to the view: the ray through their pixel
    // passes the centre at about that distance.
    const glm::vec3 right =
        glm::normalize(glm::cross(centre - g.camera->global_position(), {0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(g._raycast_ghost_at(h.screen_of(centre + right * 0.7f)).get(), &green);
    EXPECT_EQ(g._raycast_ghost_at(h.screen_of(centre + right * 0.8f)), nullptr);
    // Behind the camera nothing is picked: a pixel whose ray points away from every ghost.
    g.camera->rotation_degrees = {0.0f, 180.0f, 0.0f};
    EXPECT_EQ(g._raycast_ghost_at(h.screen_of(centre)), nullptr);
}

TEST(GhostPicking, TheNearerOfTwoGhostsWinsAndTiesGoToTheEarlier) {
    GameHarness h;
    ModelDef m;
    m.steps = {StepDef{{brick_at("1x1", "red", 3, 3), brick_at("1x1", "blue", 3, 3),
                        brick_at("1x1", "green", 4, 3)}}};
    h.use_model(m);
    Main& g = h.game();
    EXPECT_EQ(g._raycast_ghost_at(h.screen_of_ghost(*g.ghost_bricks[0])), g.ghost_bricks[0]);
    EXPECT_EQ(g._raycast_ghost_at(h.screen_of_ghost(*g.ghost_bricks[2])), g.ghost_bricks[2]);
}

TEST(StepFlow, StepsAdvanceWithThePerfectBonusAndTheLevelCompletes) {
    GameHarness h;
    h.use_model(spread_model());
    Main& g = h.game();
    for (int i = 0; i < 3; ++i) {
        h.step_frame(3.0f);
        h.tap({270.0f, 430.0f});
    }
    EXPECT_EQ(g.current_step_index, 1);
    EXPECT_EQ(g.perfect_step_count, 1);
    EXPECT_TRUE(g.undo_stack.empty());
    EXPECT_EQ(g.message_label->text, "Perfect step! +50");
    EXPECT_NEAR(g.message_timer, 1.3f, 0.02f);
    EXPECT_EQ(g.ghost_bricks.size(), 1u);
    EXPECT_EQ(g.step_label->text, "Step 2/2 \u2022 3/4 bricks");
    EXPECT_EQ(g.tray_title_label->text, "Blueprint Tray \u2022 Step 2");
    EXPECT_TRUE(g.undo_button->disabled);

    h.step_frame(3.0f);
    h.tap({270.0f, 430.0f});
    EXPECT_TRUE(g.level_completed);
    EXPECT_TRUE(g.complete_panel->visible);
    EXPECT_EQ(g.complete_title_label->text, "Build Complete!");
    EXPECT_EQ(
        g.complete_body_label->text,
        "Spread finished.\nScore: 156 \u2022 Best combo: x1\nPerfect steps: 2/2 \u2022 Stars: "
        "\u2605\u2605\u2605\nPenalty: 0");
    EXPECT_EQ(g.step_label->text, "Level 1 \u2022 Complete \u2022 Score 156");
    EXPECT_EQ(g.tagline_label->text, "Best combo x1 \u2022 Perfect steps 2/2");
    EXPECT_EQ(g.tray_title_label->text, "Blueprint Tray \u2022 Step 2");
    EXPECT_TRUE(g.quick_snap_button->disabled);
    EXPECT_TRUE(g.undo_button->disabled);
    EXPECT_TRUE(g.ghost_bricks.empty());
    // The last snap keeps its toast: completion shows none.
    EXPECT_EQ(g.message_label->text, "Snap!");
}

TEST(StepFlow, StarsFollowPenaltyAndMistakes) {
    struct Case {
        int penalty;
        int mistakes;
        int stars;
    };
    for (const Case& c : {Case{0, 0, 3}, Case{2, 1, 2}, Case{6, 2, 2}, Case{3, 1, 2}, Case{7, 1, 1},
                          Case{6, 3, 1}, Case{0, 3, 1}}) {
        EXPECT_EQ(Main::_stars_for(c.penalty, c.mistakes), c.stars)
            << c.penalty << "/" << c.mistakes;
    }
}

TEST(Progress, CompletionIsRecordedPerLevelNumberOnce) {
    GameHarness h;
    Main& g = h.game();
    h.play_to_completion();
    EXPECT_EQ(g.completed_level_ids, SavedList{"1"});
    EXPECT_EQ(g.completed_models, SavedList{"duck"});
    EXPECT_EQ(g.highest_level, 2);

    // Rebuilding level 1 adds nothing; level 16 plays the duck again with its own record.
    h.press(h.find_button("Restart"));
    EXPECT_FALSE(g.level_completed);
    EXPECT_EQ(g.ghost_bricks.size(), 1u);
    h.play_to_completion();
    EXPECT_EQ(g.completed_level_ids.size(), 1u);
    EXPECT_EQ(g.highest_level, 2);

    g._start_level(16);
    EXPECT_EQ(g.current_model.id, "duck");
    EXPECT_FALSE(g.level_completed);
    h.play_to_completion();
    EXPECT_EQ(g.completed_level_ids, (SavedList{"1", "16"}));
    EXPECT_EQ(g.completed_models, SavedList{"duck"});
    EXPECT_EQ(g.highest_level, 17);
    EXPECT_EQ(MODELS[14].id, "train");
    g._start_level(30);
    EXPECT_EQ(g.current_model.id, "train");
}

TEST(Progress, ACompletedLevelOpensAsAlreadyBuilt) {
    GameHarness h;
    Main& g = h.game();
    h.play_to_completion();
    g.completed_level_ids.push_back("2.0");  // a number from elsewhere matches by value
    h.press(h.find_button("Next Build"));
    EXPECT_EQ(g.current_level, 2);
    EXPECT_TRUE(g.level_completed);
    EXPECT_EQ(g.complete_title_label->text, "Already Built");
    EXPECT_EQ(g.complete_body_label->text, "Tiny Car is complete.\nTap Restart to rebuild.");
    EXPECT_EQ(g.step_label->text, "Level 2 \u2022 Complete \u2022 Score 0");
    EXPECT_EQ(g.tagline_label->text, "Best combo x0 \u2022 Perfect steps 0/4");
    EXPECT_TRUE(g.placed_bricks.empty());
    h.step_frame();
    EXPECT_EQ(g.solid_root->children().size(), 6u);
    EXPECT_TRUE(g.ghost_root->children().empty());
}

TEST(Navigation, NextAndPrevFollowTheHighestLevel) {
    GameHarness h;
    Main& g = h.game();
    mb::Button* next = h.find_button("Next");
    mb::Button* prev = h.find_button("Prev");

    h.press(prev);  // at level 1: nothing
    EXPECT_EQ(g.current_level, 1);

    h.press(next);  // unfinished and at the highest level
    EXPECT_EQ(g.current_level, 1);
    EXPECT_EQ(g.message_label->text, "Finish this build first.");
    EXPECT_NEAR(g.message_timer, 1.4f, 0.02f);

    h.play_to_completion();
    h.press(next);  // from a finished level one beyond
    EXPECT_EQ(g.current_level, 2);
    EXPECT_EQ(g.highest_level, 2);
    h.press(next);
    EXPECT_EQ(g.current_level, 2);

    h.press(prev);
    EXPECT_EQ(g.current_level, 1);
    EXPECT_TRUE(g.level_completed);  // already built
    h.press(h.find_button("Restart"));
    EXPECT_FALSE(g.level_completed);
    EXPECT_EQ(g.highest_level, 2);
    h.press(next);  // unfinished, but level 2 is not above the highest level
    EXPECT_EQ(g.current_level, 2);
    EXPECT_EQ(g.highest_level, 2);
}

TEST(StepFlow, ATapWithNoGhostLeftSaysSo) {
    GameHarness h;
    Main& g = h.game();
    g.ghost_bricks.clear();
    h.tap({270.0f, 430.0f});
    EXPECT_EQ(g.message_label->text, "Tap a glowing blueprint brick, or use Quick Snap.");
    EXPECT_EQ(g._placed_count(), 0);
}

}  // namespace
}  // namespace marbleton
