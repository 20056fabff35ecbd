// Anchors, boxes, minimum sizes and picture fitting of the control toolkit.

#include <gtest/gtest.h>

#include "platform/ui/box_container.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/panel.hpp"
#include "platform/ui/texture_rect.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// Builds small control trees, runs layout() and compares the resulting rectangles with figures
// worked out by hand. Offsets, gaps and minimum sizes are given in units and come out in pixels,
// multiplied by the tree's scale, while anchors are fractions of the parent. Properties are set
// before layout() and rectangles read after it. One test checks scale_for_viewport alone, and the
// last one also draws, to compare the picture's draw command with its computed rectangle.
void expect_rect(const Rect& rect, float x, float y, float w, float h, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(rect.position.x, x, 1e-3f);
    EXPECT_NEAR(rect.position.y, y, 1e-3f);
    EXPECT_NEAR(rect.size.x, w, 1e-3f);
    EXPECT_NEAR(rect.size.y, h, 1e-3f);
}

// Edges are fractions of the screen, ordered left, right, top, bottom. set_anchors takes left,
// top, right, bottom, so the middle two swap places in the call.
struct Band {
    const char* name;
    float left, right, top, bottom;
};

// The game's screen bands stay fractions of the screen at every size and orientation,
// even with 44-unit buttons inside at the scale of that screen.
TEST(ScreenBands, AnchorsGiveTheSameFractionsOnEveryScreen) {
    const Band bands[] = {
        {"HUD", 0.03f, 0.97f, 0.012f, 0.115f},
        {"TrayPanel", 0.03f, 0.97f, 0.72f, 0.84f},
        {"BottomBar", 0.02f, 0.98f, 0.855f, 0.985f},
        {"CompletePanel", 0.08f, 0.92f, 0.3f, 0.68f},
    };
    const glm::vec2 screens[] = {{540.0f, 960.0f}, {1080.0f, 2340.0f}, {1280.0f, 720.0f}};
    for (const glm::vec2 screen : screens) {
        auto tree = test::make_tree(screen, UiTree::scale_for_viewport(screen));
        for (const Band& band : bands) {
            auto panel = tree->root().make_child<Panel>(band.name);
            panel->set_anchors(band.left, band.top, band.right, band.bottom);
            auto row = panel->make_child<HBox>();
            row->set_full_rect();
            // The tightest fit is the HUD on 1280 by 720: its height is 0.103 * 720, about 74
            // pixels, against 44 for a button at scale 1.
            for (int i = 0; i < 3; ++i)
                row->make_child<Button>("OK")->custom_minimum_size = {0, 44};
        }
        tree->layout();
        for (const Band& band : bands) {
            const Control* panel = tree->root().find_child(band.name);
            ASSERT_NE(panel, nullptr);
            // For the HUD on 540 by 960 this expects x 16.2, y 11.52, width 507.6 and height
            // 98.88.
            expect_rect(panel->get_global_rect(), band.left * screen.x, band.top * screen.y,
                        (band.right - band.left) * screen.x, (band.bottom - band.top) * screen.y,
                        band.name);
        }
    }
}

TEST(ScreenBands, ScaleFollowsTheShorterSideWithAFloorAndTheDensity) {
    struct Case {
        glm::vec2 pixels;
        float density;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, 1.0f, 1.0f},         {{1080, 2340}, 1.0f, 2.0f},
        {{1440, 2560}, 1.0f, 2.6666667f}, {{360, 640}, 1.0f, 1.0f},    // never below one
        {{1280, 720}, 1.0f, 1.0f},        {{1920, 1080}, 1.0f, 1.5f},  // landscape: 720 points
        {{640, 360}, 1.0f, 1.0f},         {{800, 800}, 1.0f, 800.0f / 540.0f},
        {{1080, 1920}, 3.0f, 3.0f},  // a 360-point phone at three pixels per point
        {{2560, 1440}, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UiTree::scale_for_viewport(c.pixels, c.density), c.scale)
            << c.pixels.x << "x" << c.pixels.y << " at " << c.density;
    }
    // No jump while a window is resized through square.
    EXPECT_NEAR(UiTree::scale_for_viewport({801, 800}), UiTree::scale_for_viewport({800, 800}),
                0.01f);
}

TEST(Anchors, OffsetsAreUnitsAndMinimumSizeGrowsTowardTheEnd) {
    auto tree = test::make_tree({400, 400}, 2.0f);
    auto swatch = tree->root().make_child<Control>();
    swatch->set_offsets(8, 8, 26, 26);  // an 18-unit square 8 units from the corner
    auto small = tree->root().make_child<Control>();
    // Equal anchors without offsets give an empty rectangle at the centre, (200, 200). The minimum
    // of 10 by 5 units becomes 20 by 10 pixels and extends right and down, leaving the top left
    // corner in place.
    small->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    small->custom_minimum_size = {10, 5};
    tree->layout();
    // At scale 2 the offset of 8 becomes 16, and the side of 26 - 8 = 18 becomes 36.
    expect_rect(swatch->get_global_rect(), 16, 16, 36, 36, "swatch");
    expect_rect(small->get_global_rect(), 200, 200, 20, 10, "grown to its minimum");
}

// The game's bottom bar: seven buttons of different texts, equal shares, gap 6.
TEST(Boxes, ExpandingButtonsShareTheRowEqually) {
    auto tree = test::make_tree({540, 960});
    auto bar = tree->root().make_child<HBox>();
    bar->set_anchors(0.02f, 0.855f, 0.98f, 0.985f);
    bar->gap = 6;
    for (const char* text :
         {"Prev", "Restart", "Next", "Showroom", "Packs", "Gallery", "Account"}) {
        auto button = bar->make_child<Button>(text);
        // Small text and margins keep each button's minimum below its share; a button needing more
        // would take its minimum and upset the equal split.
        button->font_size = 11;
        button->content_margin = {3, 6};
        button->size_flags_horizontal = SizeFlags::expand_fill;
    }
    tree->layout();
    const Rect& row = bar->get_global_rect();
    // Seven buttons have six gaps between them: 0.96 * 540 = 518.4, less 36, leaves 482.4, or
    // about 68.9 for each.
    const float share = (row.size.x - 6 * 6) / 7;
    float x = row.position.x;
    // Relies on children() keeping the order of creation, and on every child being a Button for
    // the cast below.
    for (const auto& child : bar->children()) {
        expect_rect(child->get_global_rect(), x, row.position.y, share, row.size.y,
                    static_cast<Button&>(*child).text.c_str());
        x += share + 6;
    }
}

TEST(Boxes, StretchRatiosAndMinimumsDecideTheShares) {
    auto tree = test::make_tree({1000, 100});
    auto row = tree->root().make_child<HBox>();
    row->set_full_rect();
    // Without gaps the four widths alone must add up to 1000.
    row->gap = 0;
    auto fixed = row->make_child<Control>();
    fixed->custom_minimum_size = {100, 0};
    auto one = row->make_child<Control>();
    one->size_flags_horizontal = SizeFlags::expand_fill;
    auto three = row->make_child<Control>();
    three->size_flags_horizontal = SizeFlags::expand_fill;
    three->stretch_ratio = 3;
    auto wide = row->make_child<Control>();  // its share (225) is below its minimum
    wide->size_flags_horizontal = SizeFlags::expand_fill;
    wide->custom_minimum_size = {400, 0};
    // The fixed control takes 100 and the wide one its minimum of 400. The remaining 500 is split
    // 1 to 3, giving 125 and 375, so a control held at its minimum has to leave the sharing before
    // the others are sized.
    tree->layout();
    EXPECT_NEAR(fixed->get_global_rect().size.x, 100, 1e-3);
    EXPECT_NEAR(wide->get_global_rect().size.x, 400, 1e-3);
    EXPECT_NEAR(one->get_global_rect().size.x, 125, 1e-3);
    EXPECT_NEAR(three->get_global_rect().size.x, 375, 1e-3);
}

TEST(Boxes, VBoxStacksMinimumSizesWithGapsAndPlacesAcross) {
    auto tree = test::make_tree({300, 600}, 2.0f);
    auto column = tree->root().make_child<VBox>();
    column->set_anchors(0, 0, 1, 0);  // as tall as its content
    column->gap = 8;
    float heights[] = {30, 50, 20};
    std::vector<std::shared_ptr<Control>> items;
    for (float h : heights) {
        items.push_back(column->make_child<Control>());
        items.back()->custom_minimum_size = {40, h};
    }
    items[1]->size_flags_horizontal = SizeFlags::shrink_center;
    auto hidden = column->make_child<Control>();
    // Tall enough that counting the hidden control, or a gap for it, would show in the column's
    // height.
    hidden->custom_minimum_size = {0, 500};
    hidden->visible = false;
    tree->layout();
    // The content is 116 units, 100 for the items and 16 for two gaps, which makes 232 pixels at
    // scale 2.
    EXPECT_NEAR(column->get_combined_minimum_size().y, (30 + 50 + 20 + 2 * 8) * 2.0f, 1e-3);
    expect_rect(items[0]->get_global_rect(), 0, 0, 300, 60, "first fills across");
    // 40 units are 80 pixels, so centring leaves (300 - 80) / 2 = 110 on the left. The top is the
    // first item's 60 plus a gap of 16.
    expect_rect(items[1]->get_global_rect(), 110, 76, 80, 100, "second centred at its width");
    expect_rect(items[2]->get_global_rect(), 0, 192, 300, 40, "third");
}

TEST(TextureRect, PictureFitsWithItsAspectAndIsCentred) {
    auto tree = test::make_tree({400, 300});
    auto picture = tree->root().make_child<TextureRect>(std::make_shared<Texture>(Image(200, 100)));
    picture->set_full_rect();
    tree->layout();
    const Rect fit = picture->image_rect();
    // The width allows a factor of 400 / 200 = 2 and the height 300 / 100 = 3. The smaller one
    // wins, giving 400 by 200 with (300 - 200) / 2 = 50 above.
    expect_rect(fit, 0, 50, 400, 200, "wide picture in a taller area");
    DrawList list;
    tree->draw(list);
    // Must be an ASSERT, as the next line indexes the list.
    ASSERT_EQ(list.commands.size(), 1u);
    const auto& image = std::get<DrawImage>(list.commands[0]);
    EXPECT_EQ(image.texture, picture->texture);
    EXPECT_EQ(image.size, fit.size);
}

}  // namespace
}  // namespace mb
