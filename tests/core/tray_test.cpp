// The tray's pieces per difficulty, hints and selection, picks, wrong picks and the lock.

#include <gtest/gtest.h>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"
#include "ui/palette.hpp"

namespace marbleton {
namespace {

using testing::fixture_model;
using testing::GameHarness;
using testing::row_step;

std::vector<std::string> keys_of(const std::vector<TrayItem>& items) {
    std::vector<std::string> keys;
    for (const TrayItem& item : items) keys.push_back(item.key);
    return keys;
}

const glm::vec4 kSelection = mb::lightened(ACCENT, 0.2f);

struct TrayCase {
    const char* difficulty;
    std::vector<std::string> keys;  // empty: the expert list, checked separately
};

TEST(Tray, ItemsPerDifficulty) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|yellow", "1x1|yellow", "1x1|orange"})}));
    Main& g = h.game();
    const std::vector<TrayCase> cases = {
        {"easy", {"1x1|yellow", "1x1|orange"}},
        {"medium", {"1x1|yellow", "1x1|orange"}},
        {"hard",
         {"1x1|yellow", "1x1|orange", "1x1|red", "1x1|blue", "1x1|green", "1x1|white",
          "1x1|black"}},
    };
    for (const TrayCase& c : cases) {
        g.difficulty = c.difficulty;
        EXPECT_EQ(keys_of(g._needed_tray_items()), c.keys) << c.difficulty;
    }
    g.difficulty = "easy";
    g._rebuild_tray();
    h.step_frame();
    EXPECT_EQ(h.tray_button("1x1|yellow")->text, "1x1 x2\nYellow");
    EXPECT_EQ(h.tray_button("1x1|orange")->text, "1x1\nOrange");

    g.difficulty = "expert";
    const auto expert = g._needed_tray_items();
    ASSERT_EQ(expert.size(), 63u);
    EXPECT_EQ(expert.front().key, "1x1|red");
    EXPECT_EQ(expert[7].key, "1x2|red");
    EXPECT_EQ(expert.back().key, "tile_1x1|black");
    int correct = 0;
    for (const TrayItem& item : expert) {
        correct += item.correct;
        EXPECT_EQ(item.count, 1);
        EXPECT_NE(item.color, "transparent");
    }
    EXPECT_EQ(correct, 2);
}

TEST(Tray, HintAndSelectionBorders) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue", "1x1|blue"})}));
    Main& g = h.game();
    g.difficulty = "hard";
    g._rebuild_tray();
    h.step_frame();
    EXPECT_EQ(h.tray_button("1x1|yellow")->style_normal.border_color, ACCENT);

    g.difficulty = "medium";  // by colour: every blue piece, whatever its type
    g._rebuild_tray();
    h.step_frame();
    EXPECT_EQ(h.tray_button("2x2|blue")->style_normal.border_color, TRAY_HIGHLIGHT_BORDER);

    // A wrong pick keeps its piece selected, shown with the selection border.
    h.press_tray("2x2|blue");
    EXPECT_EQ(g.selected_tray_key, "2x2|blue");
    EXPECT_EQ(h.tray_button("2x2|blue")->style_normal.border_color, kSelection);
    EXPECT_EQ(h.tray_button("1x1|yellow")->style_normal.border_color, TRAY_HIGHLIGHT_BORDER);
    // The piece's colour swatch lets presses through to its button.
    EXPECT_EQ(h.tray_button("1x1|yellow")->children().front()->mouse_filter,
              mb::MouseFilter::ignore);
}

TEST(Tray, WrongTrayPickThenTheSelectedPieceFitsItsOwnGhost) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue"})}));
    Main& g = h.game();
    g.difficulty = "easy";
    g._rebuild_tray();
    h.step_frame();

    h.press_tray("2x2|blue");  // fits the later ghost, not the next: wrong tray pick
    EXPECT_EQ(g.level_penalty, 2);
    EXPECT_EQ(g.combo_count, 0);
    EXPECT_EQ(g.step_mistake_count, 1);
    EXPECT_EQ(g.level_mistake_count, 1);
    EXPECT_EQ(g.message_label->text, "That piece does not fit the next blueprint spot.");
    EXPECT_EQ(g.tagline_label->text, "Score 0 \u2022 Combo x0 \u2022 Penalty 2");
    EXPECT_EQ(g._placed_count(), 0);

    h.tap(h.screen_of_ghost(*g.ghost_bricks[1]));  // the selected piece on its own ghost
    EXPECT_TRUE(g.ghost_bricks[1]->placed);
    EXPECT_EQ(g.level_score, 10);  // a tray build
    EXPECT_TRUE(g.selected_tray_key.empty());
}

TEST(Tray, WrongFitOnATap) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue"})}));
    Main& g = h.game();
    g.difficulty = "hard";
    g._rebuild_tray();
    h.step_frame();

    h.press_tray("1x1|yellow");  // fits the next ghost: waits for a tap on hard
    EXPECT_EQ(g.message_label->text, "Piece selected. Tap its blueprint outline to snap it.");
    EXPECT_EQ(g._placed_count(), 0);
    h.step_frame();
    h.tap(h.screen_of_ghost(*g.ghost_bricks[1]));  // onto the blue ghost: wrong fit
    EXPECT_EQ(g.level_penalty, 3);
    EXPECT_EQ(g.message_label->text, "Wrong fit! Combo reset. +3 penalty");
    EXPECT_EQ(g.selected_tray_key, "1x1|yellow");
    h.step_frame();
    h.tap({20.0f, 640.0f});  // hits no ghost: the piece goes to the next ghost
    EXPECT_TRUE(g.ghost_bricks[0]->placed);
    EXPECT_EQ(g.level_score, 10);
}

TEST(Tray, ATrayPressAndATapInOneFrameActOnce) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|red", "1x1|blue"})}));
    Main& g = h.game();  // medium: the red piece snaps on its press
    mb::Button* piece = h.tray_button("1x1|red");
    ASSERT_NE(piece, nullptr);
    const glm::vec2 on_piece =
        piece->get_global_rect().position + piece->get_global_rect().size * 0.5f;
    h.queue_touch(on_piece, true, 1);
    h.queue_touch(on_piece, false, 1);
    h.queue_touch({270.0f, 430.0f}, true, 2);
    h.step_frame();
    EXPECT_EQ(g._placed_count(), 1);
    EXPECT_EQ(g.level_score, 10);  // the tray build acted, the tap was refused
}

TEST(Tray, DifficultyChangeRebuildsAndKeepsTheSelection) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"1x1|yellow", "2x2|blue"})}));
    Main& g = h.game();
    h.choose_difficulty("hard");
    h.press_tray("2x2|blue");
    h.choose_difficulty("bogus");
    EXPECT_EQ(g.difficulty, "hard");
    h.choose_difficulty("expert");
    h.step_frame();
    EXPECT_EQ(g.message_label->text, "Difficulty: Expert");
    EXPECT_EQ(g.selected_tray_key, "2x2|blue");
    EXPECT_EQ(h.tray_button("2x2|blue")->style_normal.border_color, kSelection);
    EXPECT_EQ(g.tray_row->children().size(), 63u);
}

TEST(Tray, AnExpertTransparentBrickIsPlacedWithoutAPiece) {
    GameHarness h;
    h.use_model(fixture_model({row_step({"2x2|transparent", "1x1|blue"})}));
    Main& g = h.game();
    h.choose_difficulty("expert");
    h.step_frame();
    h.press_tray("1x1|blue");  // the next ghost is the transparent one
    EXPECT_EQ(g.level_penalty, 2);
    h.step_frame();
    h.tap(h.screen_of_ghost(*g.ghost_bricks[1]));  // blue on its ghost: a tray build
    EXPECT_TRUE(g.ghost_bricks[1]->placed);
    h.step_frame();
    h.tap({20.0f, 640.0f});  // no piece selected: a direct build of the transparent brick
    EXPECT_TRUE(g.level_completed);
}

}  // namespace
}  // namespace marbleton
