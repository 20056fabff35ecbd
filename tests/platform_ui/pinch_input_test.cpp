// A finger that becomes part of a pinch ends its press unfired; pinches over panels stay there.
// A finger resting on a button makes it look pressed without firing it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/touch_gestures.hpp"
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

// The recognizer's output for real fingers, fed to a tree holding one button.
class RestingFinger : public ::testing::Test {
  protected:
    RestingFinger() {
        button->set_offsets(50, 50, 250, 150);
        button->on_pressed = [this] { ++fired; };
    }
    void deliver() {
        for (const InputEvent& e : events) consumed.push_back(tree->dispatch(e));
        events.clear();
    }
    void down(std::int64_t id, glm::vec2 at) {
        gestures.finger_down(id, at, events);
        deliver();
    }
    void move(std::int64_t id, glm::vec2 at) {
        gestures.finger_move(id, at, {0.0f, 0.0f}, events);
        deliver();
    }
    void up(std::int64_t id, glm::vec2 at) {
        gestures.finger_up(id, at, events);
        deliver();
    }

    std::unique_ptr<UiTree> tree = test::make_tree({540, 960});
    std::shared_ptr<Button> button = tree->root().make_child<Button>("Go");
    TouchGestures gestures;
    std::vector<InputEvent> events;
    std::vector<bool> consumed;
    int fired = 0;
};

TEST_F(RestingFinger, LooksPressedWhileHeldAndFiresOnceWhenLifted) {
    down(1, {100, 100});
    move(1, {104, 102});  // within the slop
    EXPECT_TRUE(button->looks_pressed());
    EXPECT_FALSE(button->is_pressed());
    EXPECT_EQ(button->current_style().fill, button->style_pressed.fill);
    EXPECT_EQ(fired, 0);
    up(1, {104, 102});
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(button->looks_pressed());
    EXPECT_EQ(consumed, std::vector<bool>(consumed.size(), true));
}

TEST_F(RestingFinger, ASecondFingerClearsTheLookAndThePinchFiresNothing) {
    down(1, {100, 100});
    EXPECT_TRUE(button->looks_pressed());
    down(2, {200, 120});
    EXPECT_FALSE(button->looks_pressed());
    move(2, {400, 120});
    up(1, {100, 100});
    up(2, {400, 120});
    EXPECT_FALSE(button->looks_pressed());
    EXPECT_EQ(fired, 0);
}

TEST_F(RestingFinger, ADragHandsTheLookToTheRealPress) {
    down(1, {100, 100});
    move(1, {160, 100});  // past the slop: a press, then a drag inside the button
    EXPECT_TRUE(button->is_pressed());
    move(1, {400, 400});  // off the button: neither held nor pressed looks remain
    EXPECT_FALSE(button->looks_pressed());
    up(1, {400, 400});
    EXPECT_EQ(fired, 0);
}

TEST_F(RestingFinger, AHoldOutsideEveryControlTouchesNothingAndStaysOutOfTheGame) {
    down(1, {400, 700});
    EXPECT_FALSE(button->looks_pressed());
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_TRUE(consumed[0]);  // only a look: the game waits for the press
    up(1, {400, 700});
    // A button removed while a finger rests on it is let go of, and not fired.
    down(2, {100, 100});
    button->queue_free();
    up(2, {100, 100});
    EXPECT_FALSE(button->looks_pressed());
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace mb
