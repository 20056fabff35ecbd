// The completion panel's text is made while the level is played, so that the frame of the
// completion finds every glyph it shows.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

TEST(CompletionText, TheCompletionFindsItsGlyphsMadeWhileTheLevelIsPlayed) {
    GameHarness h;
    Main& g = h.game();
    mb::UiTree& ui = h.platform().ui();
    // Every brick but the last, each tapped as a player would.
    for (int guard = 0; guard < 400 && g._placed_count() + 1 < g.total_level_bricks; ++guard) {
        const GhostRef next = g._next_unplaced_ghost();
        if (next && next->node.present()) {
            h.tap_ghost(*next);
        } else {
            h.step_frame();
        }
    }
    ASSERT_EQ(g._placed_count() + 1, g.total_level_bricks);
    for (int guard = 0; guard < 100 && !ui.glyphs_prepared(); ++guard) h.step_frame();
    ASSERT_TRUE(ui.glyphs_prepared());

    const std::size_t made = ui.font().glyph_count();
    h.tap_ghost(*g._next_unplaced_ghost());
    ASSERT_TRUE(g.level_completed);
    ASSERT_TRUE(g.complete_panel->is_visible_in_tree());
    h.step_frame();
    EXPECT_EQ(ui.font().glyph_count(), made) << g.complete_body_label->text;
}

}  // namespace
}  // namespace marbleton
