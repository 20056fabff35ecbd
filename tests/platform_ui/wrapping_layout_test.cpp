// Layouts that give way on narrow screens: the wrapping grid, buttons and placeholders whose
// text wraps, and panels that grow with what they hold.

#include <gtest/gtest.h>

#include "platform/ui/button.hpp"
#include "platform/ui/flow_grid.hpp"
#include "platform/ui/line_edit.hpp"
#include "platform/ui/panel.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// Seven 80-wide children in grids of several widths: as many columns as fit, rows balanced.
TEST(FlowGrid, WrapsIntoEvenRowsOfEqualCells) {
    struct Case {
        float width;
        int rows;
        std::vector<int> per_row;
    };
    const Case cases[] = {
        {700.0f, 1, {7}},     // 7 * 80 + 6 * 10 = 620 fits
        {600.0f, 2, {4, 3}},  // six would fit on the first row, but 4 + 3 is even
        {300.0f, 3, {3, 3, 1}},
        {60.0f, 7, {1, 1, 1, 1, 1, 1, 1}},  // narrower than a child: one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto tree = test::make_tree({c.width, 400.0f});
        auto grid = tree->root().make_child<FlowGrid>("Grid");
        grid->set_anchors(0.0f, 0.0f, 1.0f, 0.0f);
        grid->gap = 10.0f;
        for (int i = 0; i < 7; ++i) {
            auto child = grid->make_child<Control>();
            child->custom_minimum_size = {80.0f, 40.0f};
        }
        tree->layout();
        EXPECT_EQ(grid->rows(), c.rows);
        // The grid is as tall as its rows.
        EXPECT_FLOAT_EQ(grid->get_global_rect().size.y, static_cast<float>(c.rows) * 40.0f +
                                                            static_cast<float>(c.rows - 1) * 10.0f);
        std::size_t index = 0;
        for (int row = 0; row < c.rows; ++row) {
            const float cell = (c.width - 10.0f * static_cast<float>(c.per_row[row] - 1)) /
                               static_cast<float>(c.per_row[row]);
            for (int i = 0; i < c.per_row[row]; ++i, ++index) {
                const Rect& r = grid->children()[index]->get_global_rect();
                EXPECT_NEAR(r.position.y, static_cast<float>(row) * 50.0f, 1e-3f) << index;
                EXPECT_NEAR(r.size.x, std::max(cell, 80.0f), 1e-3f) << index;
            }
        }
    }
}

TEST(Button, AutowrapWrapsAtSpacesAndKeepsTheWidestWordWhole) {
    auto tree = test::make_tree({400.0f, 400.0f});
    auto wide = tree->root().make_child<Button>("Sync Packs");
    auto narrow = tree->root().make_child<Button>("Sync Packs");
    narrow->autowrap = true;
    wide->set_offsets(0.0f, 0.0f, 300.0f, 0.0f);
    narrow->set_offsets(0.0f, 100.0f, 1.0f, 100.0f);  // as narrow as it may get
    tree->layout();
    EXPECT_EQ(wide->text_layout().lines.size(), 1u);
    ASSERT_EQ(narrow->text_layout().lines.size(), 2u);
    EXPECT_EQ(narrow->text_layout().lines[1].text, "Packs");
    const float packs = tree->font().measure("Packs", narrow->text_layout().pixel_size);
    EXPECT_NEAR(narrow->get_global_rect().size.x, packs + 2.0f * narrow->content_margin.x, 1.0f);
    EXPECT_GT(narrow->get_global_rect().size.y, wide->get_global_rect().size.y);
}

TEST(LineEdit, APlaceholderTooLongForTheInputWrapsAndTheInputGrows) {
    auto tree = test::make_tree({200.0f, 400.0f});
    auto input = tree->root().make_child<LineEdit>("Birthday for age-restricted packs, YYYY-MM-DD");
    input->set_anchors(0.0f, 0.0f, 1.0f, 0.0f);
    auto short_one = tree->root().make_child<LineEdit>("Email");
    short_one->set_anchors(0.0f, 0.5f, 1.0f, 0.5f);
    tree->layout();
    const float one_line = short_one->get_global_rect().size.y;
    EXPECT_GT(input->get_global_rect().size.y, 1.5f * one_line);
    // Typed text is one scrolling line again.
    input->set_text("2001-02-03");
    tree->layout();
    EXPECT_FLOAT_EQ(input->get_global_rect().size.y, one_line);
}

// A panel is at least as large as its anchored children need between their anchors.
TEST(Anchors, APanelGrowsToHoldItsAnchoredChildren) {
    auto tree = test::make_tree({400.0f, 400.0f}, 2.0f);
    auto panel = tree->root().make_child<Panel>("Band");
    panel->set_anchors(0.0f, 0.0f, 1.0f, 0.05f);  // 20 pixels of band
    auto fill = panel->make_child<Control>();
    fill->set_full_rect();
    fill->set_offsets(4.0f, 6.0f, -4.0f, -6.0f);
    fill->custom_minimum_size = {0.0f, 30.0f};  // 60 pixels plus 24 of offsets
    auto corner = panel->make_child<Control>();
    corner->set_anchors(1.0f, 1.0f, 1.0f, 1.0f);
    corner->set_offsets(-20.0f, -50.0f, -10.0f, -40.0f);  // 100 pixels up from the bottom
    tree->layout();
    EXPECT_FLOAT_EQ(panel->get_global_rect().size.y, 100.0f);
    EXPECT_FLOAT_EQ(fill->get_global_rect().size.y, 100.0f - 24.0f);
    EXPECT_GE(corner->get_global_rect().position.y, 0.0f);
}

}  // namespace
}  // namespace mb
