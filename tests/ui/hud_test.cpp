// HUD texts, the toast and its timer, and the overlay's layout on screens of every shape.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

TEST(Hud, AModelWithoutStepsShowsOneStepAndOneBrick) {
    GameHarness h;
    Main& g = h.game();
    g.current_model = ModelDef{};
    g.current_step_index = 0;
    g.total_level_bricks = 0;
    g.placed_bricks.clear();
    g._update_ui();
    EXPECT_EQ(g.title_label->text, "Model");
    EXPECT_EQ(g.step_label->text, "Step 1/1 \u2022 0/1 bricks");
    EXPECT_EQ(g.tray_title_label->text, "Blueprint Tray \u2022 Step 1");
}

// Panels drawn over the HUD's band would leave its lines showing around them: the HUD steps
// aside while one is shown, keeps its texts, and returns when the panel goes.
TEST(Hud, StepsAsideForAPanelOverItsBand) {
    struct Case {
        const char* what;
        glm::ivec2 window;
        void (*open)(Main&);
        bool hud_shown;
    };
    const Case cases[] = {
        {"showroom, phone", {360, 640}, [](Main& g) { g._enter_showroom("fire_truck"); }, false},
        {"showroom, landscape", {1280, 720}, [](Main& g) { g._enter_showroom("duck"); }, false},
        {"menu under the HUD", {540, 960}, [](Main& g) { g._show_settings_menu(); }, true},
        {"menu over a grown HUD", {640, 360}, [](Main& g) { g._show_settings_menu(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HarnessOptions options;
        options.size = c.window;
        GameHarness h(options);
        Main& g = h.game();
        h.step_frame();
        ASSERT_TRUE(g.hud_panel->visible);
        const std::string step_line = g.step_label->text;
        c.open(g);
        h.step_frame();
        EXPECT_EQ(g.hud_panel->visible, c.hud_shown);
        EXPECT_EQ(g.step_label->text, step_line);
        if (g.showroom_mode) {
            h.press(h.find_button("Back to Build"));
        } else {
            g._close_content_menu();
        }
        h.step_frame();
        EXPECT_TRUE(g.hud_panel->visible);
    }
}

TEST(Toast, ReplacesAndTimesOut) {
    GameHarness h;
    Main& g = h.game();
    g._show_message("first", 1.0f);
    h.step_frame(0.25f);
    g._show_message("second", 0.5f);
    EXPECT_EQ(g.message_label->text, "second");
    EXPECT_FLOAT_EQ(g.message_timer, 0.5f);
    h.step_frame(0.25f);
    EXPECT_TRUE(g.message_panel->visible);
    h.step_frame(0.25f);
    EXPECT_FALSE(g.message_panel->visible);

    // Zero seconds: stays until the next toast or level start.
    g._show_message("sticky", 0.0f);
    for (int i = 0; i < 10; ++i) h.step_frame(0.25f);
    EXPECT_TRUE(g.message_panel->visible);
    g._start_level(1, true);
    EXPECT_EQ(g.message_label->text, "Tap the glowing blueprint pieces to snap bricks in place.");
    g._start_level(2, true);
    for (int i = 0; i < 10; ++i) h.step_frame(0.25f);
    EXPECT_FALSE(g.message_panel->visible);
}

// Every control of the overlay stays inside the window and inside its band, and the tray's
// pieces fit in the tray, on a phone, a tall phone, a small phone and a landscape window.
class OverlayLayout : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(OverlayLayout, ControlsFitTheirBands) {
    HarnessOptions options;
    options.size = GetParam();
    GameHarness h(options);
    Main& g = h.game();
    h.choose_difficulty("expert");
    h.step_frame();
    const glm::vec2 screen(GetParam());
    const auto inside = [&](const mb::Control* c, const mb::Control* outer) {
        const mb::Rect r = c->get_global_rect();
        const mb::Rect o = outer ? outer->get_global_rect() : mb::Rect{{0.0f, 0.0f}, screen};
        return r.position.x >= o.position.x - 0.5f && r.position.y >= o.position.y - 0.5f &&
               r.end().x <= o.end().x + 0.5f && r.end().y <= o.end().y + 0.5f;
    };
    for (const mb::Control* label : {g.title_label, g.step_label, g.tagline_label}) {
        EXPECT_TRUE(inside(label, g.hud_panel)) << label->name;
    }
    for (const mb::Control* button : {static_cast<const mb::Control*>(g.quick_snap_button),
                                      static_cast<const mb::Control*>(g.undo_button)}) {
        EXPECT_TRUE(inside(button, g.tray_panel)) << button->name;
    }
    const mb::Control* first_piece = g.tray_row->children().front().get();
    EXPECT_TRUE(inside(first_piece, g.tray_panel));
    for (const auto& button : g.bottom_bar->children()) {
        EXPECT_TRUE(inside(button.get(), g.bottom_bar))
            << static_cast<mb::Button*>(button.get())->text;
        // A comfortable touch target: at least 44 units tall.
        EXPECT_GE(button->get_global_rect().size.y, 44.0f * h.platform().ui_scale() - 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OverlayLayout,
                         ::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1080, 2340},
                                           glm::ivec2{360, 640}, glm::ivec2{1440, 2560},
                                           glm::ivec2{1280, 720}));

}  // namespace
}  // namespace marbleton
