// Which control takes a press, when events are consumed, and removal of controls.

#include <gtest/gtest.h>

#include "platform/ui/button.hpp"
#include "platform/ui/color_rect.hpp"
#include "platform/ui/panel.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// Sends touches, mouse clicks and taps into a UiTree of 540 by 960 pixels and checks two results:
// the returned bool, which tells whether the interface consumed the event or left it to the game,
// and the counter that a button's on_pressed raises. Cases on HitTest get a new tree from the
// fixture and wire their buttons to counters local to the test. The last case builds its own tree,
// since it must hand in a FreeQueue, and shows that a queued control stops acting at once but
// leaves the tree only when the queue runs.
class HitTest : public ::testing::Test {
  protected:
    // Offsets run left, top, right, bottom, so {50, 50, 150, 100} is 100 wide and 50 high. The
    // counter is captured by reference and must outlive the last event sent to the button.
    std::shared_ptr<Button> add_button(Control& parent, glm::vec4 offsets, int& counter) {
        auto button = parent.make_child<Button>("Go");
        button->set_offsets(offsets.x, offsets.y, offsets.z, offsets.w);
        button->on_pressed = [&counter] { ++counter; };
        return button;
    }

    std::unique_ptr<UiTree> tree = test::make_tree({540, 960});
    // Must stay below tree: members are initialised in declaration order, and this one
    // dereferences the pointer.
    Control& root = tree->root();
};

TEST_F(HitTest, ButtonInStoppingPanelFiresOnReleaseAndConsumes) {
    auto panel = root.make_child<Panel>();
    panel->set_offsets(0, 0, 300, 300);
    int fired = 0;
    auto button = add_button(*panel, {50, 50, 150, 100}, fired);
    // The press is consumed but does not fire; the counter moves only with the release.
    EXPECT_TRUE(test::touch(*tree, {100, 75}, true));
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(test::touch(*tree, {100, 75}, false));
    EXPECT_EQ(fired, 1);
    // The panel itself takes presses beside the button.
    EXPECT_TRUE(test::tap(*tree, {250, 250}));
    EXPECT_EQ(fired, 1);
}

TEST_F(HitTest, PassingAndIgnoredControlsLetPressesThrough) {
    auto hud = root.make_child<Panel>();
    hud->set_offsets(0, 0, 300, 100);
    // A Panel stops presses unless told otherwise, as the test above shows, so this filter is what
    // lets the touch through.
    hud->mouse_filter = MouseFilter::pass;
    auto swatch = root.make_child<ColorRect>();
    swatch->set_offsets(0, 200, 100, 300);
    swatch->mouse_filter = MouseFilter::ignore;
    EXPECT_FALSE(test::touch(*tree, {50, 50}, true));
    EXPECT_FALSE(test::touch(*tree, {50, 50}, false));
    EXPECT_FALSE(test::tap(*tree, {50, 250}));
    EXPECT_EQ(tree->control_at({50, 50}), nullptr);
}

TEST_F(HitTest, LaterControlOnTopTakesThePress) {
    int below = 0, above = 0;
    add_button(root, {0, 0, 200, 200}, below);
    add_button(root, {100, 100, 300, 300}, above);
    // The squares overlap between 100 and 200 on both axes. The point 150 lies in both and goes to
    // the later one, while 50 lies in the first alone.
    EXPECT_TRUE(test::tap(*tree, {150, 150}));
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 1);
    EXPECT_TRUE(test::tap(*tree, {50, 50}));
    EXPECT_EQ(below, 1);
}

TEST_F(HitTest, HiddenControlsTakeNothing) {
    int fired = 0;
    auto panel = root.make_child<Panel>();
    panel->set_offsets(0, 0, 300, 300);
    add_button(*panel, {0, 0, 100, 100}, fired);
    // Only the parent is hidden. The tap at 50 shows that its button goes with it, the one at 200
    // that the bare panel does too.
    panel->visible = false;
    EXPECT_FALSE(test::tap(*tree, {50, 50}));
    EXPECT_FALSE(test::tap(*tree, {200, 200}));
    EXPECT_EQ(fired, 0);
}

TEST_F(HitTest, TouchActsOnceThoughSdlRepeatsItAsMouse) {
    int fired = 0;
    add_button(root, {0, 0, 100, 100}, fired);
    EXPECT_TRUE(test::touch(*tree, {50, 50}, true));
    // The copy is consumed over the button, so the game does not see it, yet it must not start a
    // second press or the counter would end at 2.
    EXPECT_TRUE(test::mouse_button(*tree, {50, 50}, true, /*emulated=*/true));
    EXPECT_TRUE(test::touch(*tree, {50, 50}, false));
    EXPECT_TRUE(test::mouse_button(*tree, {50, 50}, false, /*emulated=*/true));
    EXPECT_EQ(fired, 1);
    // Away from any control the copies go to the game like the touch itself.
    EXPECT_FALSE(test::mouse_button(*tree, {300, 300}, true, /*emulated=*/true));
    // A real mouse click works.
    EXPECT_TRUE(test::mouse_button(*tree, {50, 50}, true));
    EXPECT_TRUE(test::mouse_button(*tree, {50, 50}, false));
    EXPECT_EQ(fired, 2);
}

TEST_F(HitTest, SwatchThatIgnoresPressesLeavesThemToItsButton) {
    int fired = 0;
    auto button = add_button(root, {0, 0, 112, 74}, fired);
    auto swatch = button->make_child<ColorRect>(glm::vec4(1, 0, 0, 1));
    swatch->set_offsets(8, 8, 26, 26);
    swatch->mouse_filter = MouseFilter::ignore;
    // The point lies inside the swatch's square from 8 to 26, so the button fires only if the
    // swatch is skipped.
    EXPECT_TRUE(test::tap(*tree, {15, 15}));
    EXPECT_EQ(fired, 1);
}

TEST_F(HitTest, DisabledButtonTakesThePressWithoutFiring) {
    int fired = 0;
    auto button = add_button(root, {0, 0, 100, 100}, fired);
    button->disabled = true;
    EXPECT_TRUE(test::tap(*tree, {50, 50}));
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(button->activate());
    // Its look is the toolkit's default disabled one.
    EXPECT_EQ(button->current_style().fill, Button::default_disabled_style().fill);
}

TEST_F(HitTest, ReleaseOutsideThePressedButtonDoesNotFire) {
    int first = 0, second = 0;
    add_button(root, {0, 0, 100, 100}, first);
    add_button(root, {200, 0, 300, 100}, second);
    EXPECT_TRUE(test::touch(*tree, {50, 50}, true));
    EXPECT_TRUE(test::drag(*tree, {250, 50}));
    // The second button never had the press and the first no longer has the finger over it, so
    // neither fires, though the release is still consumed.
    EXPECT_TRUE(test::touch(*tree, {250, 50}, false));
    EXPECT_EQ(first + second, 0);
    // Two fingers press two buttons at once; each release goes to its own.
    EXPECT_TRUE(test::touch(*tree, {50, 50}, true, 1));
    EXPECT_TRUE(test::touch(*tree, {250, 50}, true, 2));
    // Finger 2 lifts first, so a single pressed control shared by all fingers would fail here.
    EXPECT_TRUE(test::touch(*tree, {250, 50}, false, 2));
    EXPECT_TRUE(test::touch(*tree, {50, 50}, false, 1));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(QueueFree, ControlStaysUntilTheQueueFlushesThenItsHandleIsGone) {
    // Declared before the tree, which is given its address, so that it is destroyed after it.
    FreeQueue queue;
    auto tree = test::make_tree({540, 960}, 1.0f, &queue);
    auto row = tree->root().make_child<Control>("row");
    row->set_full_rect();
    row->mouse_filter = MouseFilter::pass;
    int fired = 0;
    // A shared_ptr kept here would hold the button alive past the flush and defeat the alive()
    // check below.
    Handle<Button> button = row->make_child<Button>("Piece", "piece");
    button->set_offsets(0, 0, 100, 100);
    button->on_pressed = [&fired] { ++fired; };

    button->queue_free();
    EXPECT_EQ(row->children().size(), 1u);
    EXPECT_TRUE(button.alive());
    EXPECT_FALSE(button->is_visible_in_tree());
    EXPECT_FALSE(test::tap(*tree, {50, 50}));  // hidden at once
    DrawList list;
    tree->draw(list);
    EXPECT_TRUE(list.commands.empty());

    queue.run();
    EXPECT_TRUE(row->children().empty());
    EXPECT_FALSE(button.alive());
    EXPECT_EQ(tree->root().find_child("piece"), nullptr);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace mb
