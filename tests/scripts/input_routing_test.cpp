// Unhandled pointer input becomes a build tap only in the build area, once per frame.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

// One press position as fractions of the screen's width and height, and whether a press there
// should place a brick. The text names the case when it fails.
struct BandCase {
    const char* what;
    float fx;
    float fy;
    bool builds;
};

class BuildArea : public ::testing::TestWithParam<BandCase> {};

TEST_P(BuildArea, PressBuildsOnlyInsideTheBand) {
    const BandCase& c = GetParam();
    // A new game for each case starts with no bricks placed, so the count is 1 or 0 by this press
    // alone. On the 540 by 960 screen the band runs from y = 134.4 (14%) to 806.4 (84%); the cases
    // just outside it fall at 133.44 and 807.36.
    GameHarness h;
    h.queue_mouse({c.fx * 540.0f, c.fy * 960.0f}, true);
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), c.builds ? 1 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bands, BuildArea,
    ::testing::Values(BandCase{"middle of the screen", 0.5f, 0.45f, true},
                      BandCase{"exactly at 14% (bound included)", 0.5f, 0.14f, true},
                      BandCase{"just above 14% (HUD and toast)", 0.5f, 0.139f, false},
                      BandCase{"at the HUD, far left", 0.01f, 0.05f, false},
                      BandCase{"inside the tray panel, no button", 0.9f, 0.83f, false},
                      BandCase{"beside the tray panel at 84% (bound included)", 0.01f, 0.84f, true},
                      BandCase{"just below 84% (bottom bar)", 0.01f, 0.841f, false},
                      BandCase{"bottom bar gap", 0.01f, 0.99f, false}));

TEST(InputRouting, OnlyLeftPressesAndTouchPressesBuild) {
    GameHarness h;
    // This point is at 430 / 960, about 45% of the height, well inside the build band, so a
    // refusal below is due to the kind of event and not to its position.
    const glm::vec2 centre{270.0f, 430.0f};
    h.queue_mouse(centre, true, mb::MouseButton::right);
    h.queue_mouse(centre, true, mb::MouseButton::middle);
    h.queue_mouse(centre, false, mb::MouseButton::left);
    h.queue_touch(centre, false);
    h.platform().push_event(mb::MouseMotionEvent{centre, {5.0f, 5.0f}, true, false});
    h.platform().push_event(mb::TouchDragEvent{0, centre, {5.0f, 0.0f}});
    h.platform().push_event(mb::MouseWheelEvent{centre, {0.0f, 1.0f}});
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 0);

    h.queue_mouse(centre, true, mb::MouseButton::left);
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 1);
    h.step_frame();
    h.queue_touch(centre, true, 3);
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 2);
}

TEST(InputRouting, OneBuildActionPerFrame) {
    GameHarness h;
    const glm::vec2 centre{270.0f, 430.0f};
    // A touch and the mouse press SDL makes of it arrive in the same frame: one placement.
    h.queue_touch(centre, true);
    // The last argument marks the press as emulated from a touch.
    h.queue_mouse(centre, true, mb::MouseButton::left, true);
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 1);
    // The lock lasts for one frame: it has to be open again here, or the taps in the next frame
    // would place nothing.
    EXPECT_FALSE(h.game().build_action_locked);

    // Two taps in one frame: the second is refused without a toast of its own.
    h.queue_touch(centre, true);
    h.queue_touch(centre, true);
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 2);

    // A tap and Quick Snap in one frame.
    h.queue_touch(centre, true);
    // The button's centre is its corner plus half its size. The press and release there join the
    // tap already queued for this frame, so two routes to a placement compete and the count goes
    // from 2 to 3, not 4.
    const mb::Rect quick = h.game().quick_snap_button->get_global_rect();
    h.queue_touch(quick.position + quick.size * 0.5f, true, 1);
    h.queue_touch(quick.position + quick.size * 0.5f, false, 1);
    h.step_frame();
    EXPECT_EQ(h.game()._placed_count(), 3);
}

TEST(InputRouting, NothingBuildsBehindAPanelOrOnACompletedLevel) {
    GameHarness h;
    h.game().complete_panel->visible = true;
    h.tap({270.0f, 300.0f});  // above the panel, still in the build band
    EXPECT_EQ(h.game()._placed_count(), 0);
    h.game().complete_panel->visible = false;

    h.play_to_completion();
    ASSERT_TRUE(h.game().level_completed);
    const int placed = h.game()._placed_count();
    // The panel is hidden again so that it cannot be what blocks the tap. What refuses the tap,
    // Quick Snap and the direct call below is then the completed level itself.
    h.game().complete_panel->visible = false;
    h.tap({270.0f, 430.0f});
    h.press(h.game().quick_snap_button);
    EXPECT_EQ(h.game()._placed_count(), placed);
    EXPECT_FALSE(h.game()._begin_build_action());
}

TEST(StartUp, OpensOnTheSavedLevelAndShowsTheFirstStep) {
    testing::HarnessOptions options;
    // Without the automatic start the constructor leaves the game built but not started, so the
    // labels do not exist until on_start is called here.
    options.start = false;
    GameHarness h(options);
    EXPECT_EQ(h.game().title_label, nullptr);
    h.game().on_start();
    // Before the first frame ends, the HUD shows the game's name and no level.
    EXPECT_EQ(h.game().title_label->text, "Marbleton");
    EXPECT_EQ(h.game().step_label->text, "");
    EXPECT_EQ(h.game().tagline_label->text, "Snap it together.");
    // The hooks are empty because on_start has already run and must not run twice. The level still
    // appears after one frame, so it does not depend on the on_frame hook.
    h.platform().start({});
    h.step_frame();
    EXPECT_EQ(h.game().title_label->text, "Rubber Duck");
    // The 5 counts the bricks of the whole level, while the ghosts belong to the current step,
    // which has one.
    EXPECT_EQ(h.game().step_label->text, "Step 1/4 \u2022 0/5 bricks");
    EXPECT_EQ(h.game().ghost_bricks.size(), 1u);
    EXPECT_EQ(h.game().message_label->text,
              "Tap the glowing blueprint pieces to snap bricks in place.");
}

}  // namespace
}  // namespace marbleton
