// Screens where nothing moves draw nothing once they have settled, so that the loop waits for
// events; whatever a player would see change (a toast, an animation, a press) is drawn at once.

#include <gtest/gtest.h>

#include "tests/packs/gallery_rows.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/picture_files.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

// Frames as the game runs them until one has nothing to draw and no toast is waiting to go,
// within 20 s of game time; false if the screen never settles.
bool settle(GameHarness& h) {
    for (int frame = 0; frame < 20 * 60; ++frame) {
        h.step_frame();
        if (h.platform().nothing_to_draw() && h.game().message_timer <= 0.0f) return true;
    }
    return false;
}

class StillScreens : public ::testing::Test {
  protected:
    StillScreens() {
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            testing::write_picture(resources.path() / "image_packs" / "default" / name, 120, 64,
                                   48);
        }
    }
    HarnessOptions options() const {
        HarnessOptions o;
        o.resource_dir = resources.path();
        return o;
    }
    testing::TempFolder resources;
};

TEST_F(StillScreens, AFinishedLevelSettlesAndWakesForAToastATweenAndAPress) {
    GameHarness h(options());
    Main& g = h.game();
    h.play_to_completion();
    ASSERT_TRUE(g.level_completed);
    h.finish_pictures();
    ASSERT_TRUE(settle(h));
    EXPECT_FALSE(h.platform().last_frame_drawn());

    g._show_message("Saved", 0.3f);
    h.step_frame();
    EXPECT_TRUE(h.platform().last_frame_drawn()) << "the toast shows";
    h.step_frame();
    EXPECT_TRUE(h.platform().nothing_to_draw()) << "a toast that stays is still";
    EXPECT_NEAR(h.platform().seconds_to_next_frame(), g.message_timer, 1e-6)
        << "the loop wakes for the toast's end";
    ASSERT_TRUE(settle(h));
    EXPECT_FALSE(g.message_panel->visible);

    ASSERT_FALSE(g.solid_bricks.empty());
    g._start_pop_in(g.solid_bricks.front());
    h.step_frame();
    EXPECT_TRUE(h.platform().last_frame_drawn()) << "a tween";
    EXPECT_FALSE(h.platform().nothing_to_draw());
    ASSERT_TRUE(settle(h));

    h.press(g.gallery_button);
    EXPECT_TRUE(h.platform().last_frame_drawn()) << "a press that opens a screen";
}

TEST_F(StillScreens, TheGallerySettlesOnceItsThumbnailsHaveArrived) {
    GameHarness h(options());
    Main& g = h.game();
    h.finish_pictures();
    g.saved_gallery_paths = {"res://image_packs/default/a.png", "res://image_packs/default/b.png",
                             "res://image_packs/default/c.png"};
    h.press(g.gallery_button);
    ASSERT_TRUE(g.content_menu_panel->visible);
    EXPECT_FALSE(h.platform().nothing_to_draw()) << "thumbnails on their way";
    testing::finish_gallery_thumbnails(h);
    ASSERT_TRUE(settle(h));
    for (const mb::TextureRect* picture : testing::gallery_pictures(g)) {
        EXPECT_TRUE(picture->texture);
    }
}

}  // namespace
}  // namespace marbleton
