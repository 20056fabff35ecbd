// A sideways tray row in a scroll area: wheel, drag takeover, taps and clipping.

#include <gtest/gtest.h>

#include <array>

#include "platform/ui/box_container.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/scroll_area.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// Checks how a scroll area shares input with the buttons inside it, and how it clips and clamps
// its content. The fixture builds and lays out a new tree for each test; the tests then send
// events through the tree's dispatch and read back the scroll position, the rects and the press
// counts of the buttons. After scrolling, a layout is run before a rect is read, so that it
// reflects the new position. A separate vertical case puts an area in a parent that places it
// twice per layout.
class SidewaysTray : public ::testing::Test {
  protected:
    void SetUp() override {
        scroll = tree->root().make_child<ScrollArea>(ScrollAxis::horizontal);
        scroll->set_offsets(0, 0, 300, 100);
        row = scroll->make_child<HBox>();
        row->gap = 8;
        for (int i = 0; i < 10; ++i) {
            auto button = row->make_child<Button>("1x1\nRed");
            button->custom_minimum_size = {112, 74};
            button->on_pressed = [this, i] { ++fired[i]; };
            buttons[i] = button;
        }
        tree->layout();
    }

    bool wheel(glm::vec2 delta) { return tree->dispatch(MouseWheelEvent{{150, 50}, delta}); }

    std::unique_ptr<UiTree> tree = test::make_tree({540, 960});
    std::shared_ptr<ScrollArea> scroll;
    std::shared_ptr<HBox> row;
    std::array<std::shared_ptr<Button>, 10> buttons;
    std::array<int, 10> fired{};
};

TEST_F(SidewaysTray, WheelScrollsWithinTheRange) {
    // The row is 1120 of buttons plus 72 of gaps, 1192 in all, so 892 lies beyond the 300 visible.
    EXPECT_FLOAT_EQ(scroll->max_scroll(), 10 * 112 + 9 * 8 - 300);
    EXPECT_TRUE(wheel({0, -1}));  // the vertical wheel scrolls a sideways area too
    EXPECT_FLOAT_EQ(scroll->scroll(), scroll->wheel_step);
    // The sign differs by axis: -1 on y moved towards the end, -1 on x moves back to the start.
    EXPECT_TRUE(wheel({-1, 0}));
    EXPECT_FLOAT_EQ(scroll->scroll(), 0);
    for (int i = 0; i < 50; ++i) wheel({0, -1});
    EXPECT_FLOAT_EQ(scroll->scroll(), scroll->max_scroll());
    for (int i = 0; i < 50; ++i) wheel({0, 1});
    EXPECT_FLOAT_EQ(scroll->scroll(), 0);
    tree->layout();
    EXPECT_FLOAT_EQ(buttons[0]->get_global_rect().position.x, 0);
}

TEST_F(SidewaysTray, DragScrollsByItsLengthAndCancelsThePress) {
    const glm::vec2 start = test::centre(*buttons[0]);
    EXPECT_TRUE(test::touch(*tree, start, true));
    for (float moved = 5; moved <= 100; moved += 5) {
        EXPECT_TRUE(test::drag(*tree, start - glm::vec2(moved, 0)));
    }
    // All 100 count, including the first small move that alone would still be a tap. The finger
    // ends at x = 56 - 100 = -44, so the drag goes on outside the area.
    EXPECT_FLOAT_EQ(scroll->scroll(), 100);
    EXPECT_TRUE(test::touch(*tree, start - glm::vec2(100, 0), false));
    EXPECT_EQ(fired, (std::array<int, 10>{}));
    tree->layout();
    EXPECT_FLOAT_EQ(buttons[0]->get_global_rect().position.x, -100);
}

TEST_F(SidewaysTray, MouseDragScrollsToo) {
    EXPECT_TRUE(test::mouse_button(*tree, {200, 50}, true));
    MouseMotionEvent motion;
    motion.position = {140, 50};
    motion.left_held = true;
    EXPECT_TRUE(tree->dispatch(motion));
    EXPECT_TRUE(test::mouse_button(*tree, {140, 50}, false));
    EXPECT_FLOAT_EQ(scroll->scroll(), 60);
    // Button 1 spans 120..232, or 60..172 once scrolled by 60, so the release at 140 is still on
    // it and only the takeover keeps it from firing.
    EXPECT_EQ(fired[1], 0);
}

TEST_F(SidewaysTray, ShortTapFiresTheButtonUnderIt) {
    const glm::vec2 start = test::centre(*buttons[1]);
    EXPECT_TRUE(test::touch(*tree, start, true));
    // A move 5 long is too short for the area to take the press from the button.
    EXPECT_TRUE(test::drag(*tree, start + glm::vec2(4, 3)));  // finger jitter
    EXPECT_TRUE(test::touch(*tree, start + glm::vec2(4, 3), false));
    EXPECT_EQ(fired[1], 1);
    EXPECT_FLOAT_EQ(scroll->scroll(), 0);
}

TEST_F(SidewaysTray, ContentOutsideTheAreaIsNeitherDrawnNorHit) {
    DrawList list;
    tree->draw(list);
    ASSERT_FALSE(list.commands.empty());
    const auto* clip = std::get_if<DrawClipPush>(&list.commands.front());
    // get_if gives null for another command type; stopping here keeps the next line from reading
    // through it.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->size, glm::vec2(300, 100));
    EXPECT_TRUE(std::holds_alternative<DrawClipPop>(list.commands.back()));
    int button_boxes = 0;
    for (const DrawCommand& cmd : list.commands) {
        if (const auto* rect = std::get_if<DrawRect>(&cmd)) {
            ++button_boxes;
            EXPECT_LT(rect->position.x, 300) << "drew a button beyond the visible part";
        }
    }
    EXPECT_EQ(button_boxes, 3);  // the third is cut by the edge

    // Button 2 spans 240..352: a press at 350 lies on it but outside the area.
    EXPECT_TRUE(buttons[2]->contains({350, 50}));
    EXPECT_FALSE(test::tap(*tree, {350, 50}));
    EXPECT_EQ(fired[2], 0);
}

// Places its one child twice in every layout, first taller than it ends up, as a parent that
// fits a panel again after placing it by its anchors does.
class FitsTwice : public Control {
  protected:
    // At 240 tall the 500-tall content could scroll only 260, at 200 it can scroll 300. An area
    // that clamped its position in the first placement would lose those 40 at every layout.
    void layout_children(LayoutContext& ctx) override {
        Rect taller = get_global_rect();
        taller.size.y += 40.0f;
        for (const auto& child : children()) {
            place(*child, taller, ctx);
            place(*child, get_global_rect(), ctx);
        }
    }
};

TEST(ScrollAreaPlacedTwice, TheEndStaysReachable) {
    auto tree = test::make_tree({200, 300});
    auto parent = tree->root().make_child<FitsTwice>();
    parent->set_offsets(0, 0, 200, 200);
    auto scroll = parent->make_child<ScrollArea>();
    auto rows = scroll->make_child<VBox>();
    auto last = rows->make_child<Button>("last");
    last->custom_minimum_size = {100, 500};
    tree->layout();
    ASSERT_FLOAT_EQ(scroll->max_scroll(), 300);
    scroll->set_scroll(1e6f);
    for (int frame = 0; frame < 3; ++frame) {
        tree->layout();
        EXPECT_FLOAT_EQ(scroll->scroll(), 300);
        // 500 - 300 leaves the button's end on the area's lower edge, at 200.
        EXPECT_FLOAT_EQ(last->get_global_rect().end().y, 200);
    }
}

}  // namespace
}  // namespace mb
