// F11, Alt+Enter and Esc delivered as key events through the platform's input path, and closing
// the window.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

// Sends a press and its release in the same frame, then runs that frame, so the effect can be
// checked as soon as this returns. The release copies the key and Alt from the press but is not
// marked as a repeat.
void key(GameHarness& h, mb::Key k, bool alt = false, bool repeat = false) {
    mb::KeyEvent down;
    down.key = k;
    down.pressed = true;
    down.alt = alt;
    down.repeat = repeat;
    mb::KeyEvent up = down;
    up.pressed = false;
    up.repeat = false;
    h.platform().push_event(down);
    h.platform().push_event(up);
    h.step_frame();
}

TEST(DesktopKeys, F11AndAltEnterToggleFullscreenAndARepeatDoesNot) {
    GameHarness h;
    struct Case {
        mb::Key key;
        bool alt;
        bool repeat;
        bool fullscreen_after;
    };
    // The rows run in order on one game, so a row's result depends on the rows before it: F11
    // turns fullscreen on, its repeat leaves it on, F11 turns it off, Alt+Enter turns it on, plain
    // Enter leaves it on and Alt+Enter turns it off. Reordering or removing a row changes what
    // later rows must expect.
    const Case cases[] = {
        {mb::Key::f11, false, false, true},   {mb::Key::f11, false, true, true},
        {mb::Key::f11, false, false, false},  {mb::Key::enter, true, false, true},
        {mb::Key::enter, false, false, true},  // Enter alone is no shortcut
        {mb::Key::enter, true, false, false},
    };
    for (const Case& c : cases) {
        key(h, c.key, c.alt, c.repeat);
        EXPECT_EQ(h.platform().fullscreen(), c.fullscreen_after)
            << static_cast<int>(c.key) << " alt " << c.alt << " repeat " << c.repeat;
    }
}

TEST(DesktopKeys, ShortcutsReachTheGameWhileTypingInAnInput) {
    GameHarness h;
    Main& g = h.game();
    h.press(g.account_button);
    mb::Control* input = h.find_named("QlInput");
    ASSERT_NE(input, nullptr);
    h.press(input);
    // Focus is asserted before the shortcuts are sent, because without it the test would pass
    // without showing that they get past a focused input.
    ASSERT_EQ(h.platform().ui().focused(), input);
    key(h, mb::Key::enter, true);
    EXPECT_TRUE(h.platform().fullscreen());
    key(h, mb::Key::f11);
    EXPECT_FALSE(h.platform().fullscreen());
    // The first Esc only leaves the input; the next closes the screen.
    key(h, mb::Key::escape);
    EXPECT_EQ(h.platform().ui().focused(), nullptr);
    EXPECT_TRUE(g.content_menu_panel->visible);
    key(h, mb::Key::escape);
    EXPECT_FALSE(g.content_menu_panel->visible);
}

TEST(DesktopKeys, EscBacksOutOfPreviewThenMenuThenShowroom) {
    HarnessOptions options;
    options.resource_dir = MARBLETON_SOURCE_DIR;  // the shipped pictures
    GameHarness h(options);
    Main& g = h.game();
    // The saved list is filled by hand so that the Gallery has one thumbnail to press. The call to
    // at(0) throws if no background pictures were found, which is why the real resource folder is
    // used.
    g.saved_gallery_paths = {g.background_image_paths.at(0)};
    h.press(g.gallery_button);
    h.press(h.find_named("GalleryThumb"));
    ASSERT_TRUE(g.image_preview_panel->visible);

    key(h, mb::Key::escape);
    EXPECT_FALSE(g.image_preview_panel->visible);
    EXPECT_TRUE(g.content_menu_panel->visible);  // back on the Gallery
    key(h, mb::Key::escape);
    EXPECT_FALSE(g.content_menu_panel->visible);

    // The model is recorded as completed without being played, so that the Showroom has a View
    // button to find; press throws when it is handed null.
    g.completed_models.push_back("duck");
    h.press(g.showroom_button);
    h.press(h.find_button("View"));
    ASSERT_TRUE(g.showroom_mode);
    key(h, mb::Key::escape);
    EXPECT_FALSE(g.showroom_mode);
    EXPECT_FALSE(g.showroom_back_panel->visible);

    // In the build view with nothing open Esc changes nothing.
    const int level = g.current_level;
    const std::size_t placed = g.placed_bricks.size();
    key(h, mb::Key::escape);
    EXPECT_EQ(g.current_level, level);
    EXPECT_EQ(g.placed_bricks.size(), placed);
    EXPECT_FALSE(g.content_menu_panel->visible);
}

TEST(DesktopKeys, ClosingTheWindowEndsTheLoop) {
    GameHarness h;
    h.press(h.game().account_button);  // a menu open does not hold the game
    // The cast holds because a harness that does not render is built on a HeadlessBackend. The
    // close request has to come before run, which takes over the loop and returns once the game
    // quits.
    static_cast<mb::HeadlessBackend&>(h.platform().backend()).request_close();
    EXPECT_EQ(h.platform().run(), 0);
    EXPECT_TRUE(h.platform().quit_requested());
}

}  // namespace
}  // namespace marbleton
