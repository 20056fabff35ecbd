// Snap points, the combo window, cascades, Quick Snap and Undo, on the harness's clock.

#include <gtest/gtest.h>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::fixture_model;
using testing::GameHarness;
using testing::row_step;

const glm::vec2 kEmptyPlate{20.0f, 640.0f};

// A tap on the next ghost after exactly `gap_ms` on the clock (the frame takes no time).
void tap_after(GameHarness& h, std::uint64_t gap_ms) {
    h.advance_ms(gap_ms);
    const GhostRef next = h.game()._next_unplaced_ghost();
    ASSERT_NE(next, nullptr);
    h.queue_touch(h.screen_of_ghost(*next), true);
    h.step_frame(0.0f);
    h.step_frame(0.0f);  // the build action lock opens at the end of the frame
}

const ModelDef kTwoBricks = fixture_model({row_step({"1x1|red", "1x1|blue"})});

TEST(Scoring, FirstSnapsOfALevel) {
    GameHarness h;
    h.use_model(kTwoBricks);
    tap_after(h, 100);
    EXPECT_EQ(h.game().level_score, 14);
    EXPECT_EQ(h.game().combo_count, 1);
    EXPECT_EQ(h.game().message_label->text, "Snap!");

    GameHarness tray;  // medium: a matching pick snaps at once as a tray build
    tray.use_model(kTwoBricks);
    tray.press_tray("1x1|red");
    EXPECT_EQ(tray.game().level_score, 10);
    EXPECT_EQ(tray.game()._placed_count(), 1);
}

TEST(Scoring, TheComboWindowIs2200MsInclusive) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green", "1x1|white"})}));
    Main& g = h.game();
    tap_after(h, 100);
    tap_after(h, 2200);
    EXPECT_EQ(g.combo_count, 2);
    EXPECT_EQ(g.level_score, 14 + 16);
    tap_after(h, 2201);
    EXPECT_EQ(g.combo_count, 1);
    EXPECT_EQ(g.best_combo_count, 2);
}

TEST(Scoring, ComboBonusStopsAt40) {
    GameHarness h;
    // 24 different pieces, so no cascade interferes.
    StepDef step;
    for (int i = 0; i < 24; ++i) {
        BrickDef b;
        b.type = BRICK_TYPES[static_cast<std::size_t>(i % 3)].id;
        b.color = BRICK_COLORS[static_cast<std::size_t>(i / 3)].name;
        b.gx = i % 6;
        b.gy = i / 6;
        step.bricks.push_back(b);
    }
    h.use_model(fixture_model({step}));
    Main& g = h.game();
    int before = 0;
    for (int combo = 1; combo <= 22; ++combo) {
        tap_after(h, 100);
        ASSERT_EQ(g.combo_count, combo);
        EXPECT_EQ(g.level_score - before, 12 + std::min(2 * combo, 40)) << "combo " << combo;
        before = g.level_score;
    }
    EXPECT_EQ(g._snap_message(), "Mega build combo x22!");
}

TEST(Scoring, SnapMessagesFollowTheCombo) {
    GameHarness h;
    Main& g = h.game();
    for (auto [combo, text] :
         std::vector<std::pair<int, std::string>>{{1, "Snap!"},
                                                  {2, "Snap!"},
                                                  {3, "Combo x3"},
                                                  {5, "Combo x5"},
                                                  {6, "Build streak x6!"},
                                                  {9, "Build streak x9!"},
                                                  {10, "Mega build combo x10!"}}) {
        g.combo_count = combo;
        EXPECT_EQ(g._snap_message(), text);
    }
}

TEST(QuickSnap, ChargesItsFeeBeforeTheSnapAndNeverBelowZero) {
    GameHarness h;
    h.use_model(kTwoBricks);
    Main& g = h.game();
    h.press(g.quick_snap_button);
    EXPECT_EQ(g.level_score, 14);  // 0 - 2 stops at 0, then the snap's 14
    EXPECT_EQ(g._placed_count(), 1);

    GameHarness low;
    low.use_model(kTwoBricks);
    low.game().level_score = 1;
    low.advance_ms(5000);
    low.press(low.game().quick_snap_button);
    EXPECT_EQ(low.game().level_score, 14);
}

TEST(Cascade, ALongComboSnapsMatchingGhostsOfTheStep) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green", "1x1|yellow",
                                         "1x1|yellow", "1x1|yellow", "1x1|white"})}));
    Main& g = h.game();
    tap_after(h, 100);
    tap_after(h, 500);
    tap_after(h, 500);
    EXPECT_EQ(g.level_score, 14 + 16 + 18);
    EXPECT_EQ(g.combo_count, 3);

    tap_after(h, 500);  // combo 4 on the first yellow: two more yellows follow at once
    EXPECT_EQ(g.level_score, 48 + 20 + 26 + 28);
    EXPECT_EQ(g.combo_count, 6);
    EXPECT_EQ(g._placed_count(), 6);
    EXPECT_EQ(g.undo_stack.size(), 6u);
    EXPECT_EQ(g.message_label->text, "Combo Cascade! +2 bonus snaps");
    EXPECT_NEAR(g.message_timer, 1.2f, 0.02f);
    EXPECT_FALSE(g.ghost_bricks[6]->placed);
    h.step_frame();
    EXPECT_EQ(g.solid_root->children().size(), 6u);

    // Undo takes back one brick per press, newest first, and resets the combo.
    h.press(g.undo_button);
    EXPECT_FALSE(g.ghost_bricks[5]->placed);
    EXPECT_TRUE(g.ghost_bricks[4]->placed);
    EXPECT_EQ(g.level_score, 122 - 5);
    EXPECT_EQ(g.combo_count, 0);
    EXPECT_EQ(g.message_label->text, "Undo");
    h.press(g.undo_button);
    EXPECT_FALSE(g.ghost_bricks[4]->placed);
    EXPECT_EQ(g._placed_count(), 4);
    h.step_frame();
    EXPECT_EQ(g.solid_root->children().size(), 4u);
    EXPECT_EQ(g.ghost_root->children().size(), 3u);
    EXPECT_EQ(g._next_unplaced_ghost(), g.ghost_bricks[4]);

    // After an undo the next snap starts a fresh combo even inside the window.
    tap_after(h, 100);
    EXPECT_EQ(g.combo_count, 1);
}

TEST(Cascade, PlacesAtMostThree) {
    GameHarness h;
    h.use_model(
        fixture_model({row_step({"1x1|red", "1x1|blue", "1x1|green", "2x2|yellow", "2x2|yellow",
                                 "2x2|yellow", "2x2|yellow", "2x2|yellow", "2x2|yellow"})}));
    Main& g = h.game();
    for (int i = 0; i < 4; ++i) tap_after(h, 300);
    EXPECT_EQ(g._placed_count(), 7);
    EXPECT_EQ(g.message_label->text, "Combo Cascade! +3 bonus snaps");
    EXPECT_FALSE(g.ghost_bricks[7]->placed);
    EXPECT_FALSE(g.ghost_bricks[8]->placed);
}

TEST(Undo, NothingToUndoAndNoRefundOfPenalties) {
    GameHarness h;
    Main& g = h.game();
    h.press(g.undo_button);  // disabled: the press is taken and nothing happens
    EXPECT_EQ(g.message_label->text, "Tap the glowing blueprint pieces to snap bricks in place.");
    g._on_undo_pressed();
    EXPECT_EQ(g.message_label->text, "Nothing to undo.");
    EXPECT_NEAR(g.message_timer, 0.9f, 0.02f);

    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue"})}));
    h.press_tray("1x1|blue");  // wrong tray pick: +2
    EXPECT_EQ(g.level_penalty, 2);
    h.step_frame();
    h.press(g.quick_snap_button);  // Quick Snap ignores and clears the selection
    EXPECT_TRUE(g.selected_tray_key.empty());
    EXPECT_FALSE(g.undo_button->disabled);
    h.press(g.undo_button);
    EXPECT_EQ(g.level_penalty, 2);
    EXPECT_EQ(g.step_mistake_count, 1);
    EXPECT_EQ(g.level_score, 14 - 5);
    EXPECT_TRUE(g.undo_button->disabled);

    // Redone without a wrong pick, the step still lost its perfect bonus.
    h.tap(kEmptyPlate);
    h.step_frame();
    h.tap(kEmptyPlate);
    EXPECT_TRUE(g.level_completed);
    EXPECT_EQ(g.perfect_step_count, 0);
}

TEST(Undo, IsNeverPossibleInAOneBrickStep) {
    GameHarness h;
    Main& g = h.game();
    h.tap(kEmptyPlate);
    EXPECT_EQ(g.current_step_index, 1);
    EXPECT_TRUE(g.undo_stack.empty());
    EXPECT_TRUE(g.undo_button->disabled);
    EXPECT_FALSE(g.quick_snap_button->disabled);
}

}  // namespace
}  // namespace marbleton
