// Every content-menu screen scrolls to its end: the last row shows whole once the list is
// scrolled as far as a wheel takes it, at the window sizes where the list is longest.

#include <gtest/gtest.h>

#include "platform/ui/scroll_area.hpp"
#include "tests/support/screens.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

class MenuScrollEnd : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(MenuScrollEnd, LastRowShowsWholeAtTheEnd) {
    for (const testing::Screen& screen : testing::every_screen()) {
        HarnessOptions options;
        options.size = GetParam();
        options.resource_dir = MARBLETON_SOURCE_DIR;
        GameHarness h(options);
        screen.open(h);
        testing::settle(h, 2);
        Main& g = h.game();
        // The preview over the menu takes the wheel; the menu below is the Gallery's own screen.
        if (!g.content_menu_panel->is_visible_in_tree() ||
            g.image_preview_panel->is_visible_in_tree()) {
            continue;
        }
        const auto& rows = g.content_menu_vbox->children();
        ASSERT_FALSE(rows.empty()) << screen.name;
        const mb::Rect area = g.content_menu_scroll->get_global_rect();
        // As a player does: the wheel turned towards the end, well past it.
        for (int notch = 0; notch < 200; ++notch) {
            h.queue_wheel(area.position + area.size * 0.5f, -1.0f);
            h.step_frame();
        }
        const mb::Rect last = rows.back()->get_global_rect();
        EXPECT_LE(last.position.y + last.size.y, area.position.y + area.size.y + 0.5f)
            << screen.name << ": the last row is cut at the end of the list";
        EXPECT_FLOAT_EQ(g.content_menu_scroll->scroll(), g.content_menu_scroll->max_scroll())
            << screen.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuScrollEnd,
                         ::testing::Values(glm::ivec2{360, 640}, glm::ivec2{540, 960},
                                           glm::ivec2{1280, 720}),
                         [](const ::testing::TestParamInfo<glm::ivec2>& window) {
                             return std::to_string(window.param.x) + "x" +
                                    std::to_string(window.param.y);
                         });

}  // namespace
}  // namespace marbleton
