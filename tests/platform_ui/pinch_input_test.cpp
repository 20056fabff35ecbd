// A finger that becomes part of a pinch ends its press unfired; pinches over panels stay there.

#include <gtest/gtest.h>

#include "platform/ui/button.hpp"
#include "platform/ui/panel.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

TEST(PinchInput, ACancelledReleaseFiresNoButtonAndEndsThePress) {
    auto tree = test::make_tree({540, 960});
    auto button = tree->root().make_child<Button>("Go");
    button->set_offsets(50, 50, 150, 100);
    int fired = 0;
    button->on_pressed = [&fired] { ++fired; };
    EXPECT_TRUE(test::touch(*tree, {100, 75}, true));
    EXPECT_TRUE(button->is_pressed());
    EXPECT_TRUE(tree->dispatch(TouchEvent{1, {100, 75}, false, true}));
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(button->is_pressed());
    // The press is over: a late plain release of that finger reaches nothing.
    EXPECT_FALSE(test::touch(*tree, {100, 75}, false));
    EXPECT_EQ(fired, 0);
    // A cancel for a finger that pressed nothing is left to the game.
    EXPECT_FALSE(tree->dispatch(TouchEvent{2, {300, 500}, false, true}));
}

TEST(PinchInput, APinchOverAPanelIsThePanelsOverTheViewTheGames) {
    auto tree = test::make_tree({540, 960});
    auto panel = tree->root().make_child<Panel>();
    panel->set_offsets(0, 700, 540, 960);
    EXPECT_TRUE(tree->dispatch(PinchEvent{{270, 800}, 1.2f}));
    EXPECT_FALSE(tree->dispatch(PinchEvent{{270, 400}, 1.2f}));
}

}  // namespace
}  // namespace mb
