// The shared content menu and the Settings screen built on it.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

std::vector<mb::Button*> buttons_in(mb::Control& control) {
    std::vector<mb::Button*> found;
    for (const auto& child : control.children()) {
        if (child->is_queued_for_deletion()) continue;
        if (auto* button = dynamic_cast<mb::Button*>(child.get())) found.push_back(button);
        auto inner = buttons_in(*child);
        found.insert(found.end(), inner.begin(), inner.end());
    }
    return found;
}

TEST(ContentMenu, OpeningReplacesTheRowsAtTheEndOfTheFrameAndBlocksBuilding) {
    GameHarness h;
    Main& g = h.game();
    g._open_content_menu("First");
    g._add_menu_info("one");
    g._add_menu_info("two");
    h.step_frame();
    EXPECT_TRUE(g.content_menu_panel->visible);
    EXPECT_EQ(g.content_menu_vbox->children().size(), 2u);

    g._open_content_menu("Second");
    g._add_menu_info("three");
    EXPECT_EQ(g.content_menu_title->text, "Second");
    EXPECT_EQ(g.content_menu_vbox->children().size(),
              3u);  // the old rows leave at the end of the frame
    h.step_frame();
    ASSERT_EQ(g.content_menu_vbox->children().size(), 1u);
    EXPECT_EQ(static_cast<mb::Label*>(g.content_menu_vbox->children()[0].get())->text, "three");

    // While it is up no tap builds, even beside it; its Close button hides it.
    h.tap({270.0f, 910.0f * 0.99f});
    h.tap({5.0f, 500.0f});
    EXPECT_EQ(g._placed_count(), 0);
    h.press(h.find_named("ContentMenuClose"));
    EXPECT_FALSE(g.content_menu_panel->visible);
    h.tap({270.0f, 430.0f});
    EXPECT_EQ(g._placed_count(), 1);
}

TEST(SettingsMenu, MarksTheCurrentChoicesAndRebuildsAfterAChange) {
    GameHarness h;
    Main& g = h.game();
    g._show_settings_menu();
    h.step_frame();
    EXPECT_EQ(g.content_menu_title->text, "Settings");
    auto texts = [&] {
        std::vector<std::string> out;
        for (mb::Button* b : buttons_in(*g.content_menu_vbox))
            out.push_back(b->text + (b->disabled ? "-" : "+"));
        return out;
    };
    // The sound rows follow (their own test is in sound_settings_test.cpp).
    const std::vector<std::string> sound_rows{"\u2212+", "++", "Mute+", "Turn Off+"};
    const auto with_sound_rows = [&](std::vector<std::string> rows) {
        rows.insert(rows.end(), sound_rows.begin(), sound_rows.end());
        return rows;
    };
    EXPECT_EQ(texts(), with_sound_rows({"Choose+", "Selected-", "Choose+", "Choose+", "Active-",
                                        "Use+", "Use+"}));

    // "Choose" on the hard row: saved, the screen rebuilt, and a toast over the menu.
    h.press(buttons_in(*g.content_menu_vbox)[2]);
    h.step_frame();
    EXPECT_EQ(g.difficulty, "hard");
    EXPECT_EQ(texts(), with_sound_rows({"Choose+", "Choose+", "Selected-", "Choose+", "Active-",
                                        "Use+", "Use+"}));
    EXPECT_EQ(g.message_label->text, "Difficulty: Hard");
    EXPECT_TRUE(g.content_menu_panel->visible);
    // The toast is drawn after the menu, so the player sees it.
    const auto& order = g.ui_root->children();
    const auto position = [&](const mb::Control* c) {
        return std::find_if(order.begin(), order.end(),
                            [&](const auto& p) { return p.get() == c; }) -
               order.begin();
    };
    EXPECT_GT(position(g.message_panel), position(g.content_menu_panel));

    h.press(buttons_in(*g.content_menu_vbox)[6]);
    h.step_frame();
    EXPECT_EQ(g.showroom_environment, "playroom");
    EXPECT_EQ(g.message_label->text, "Showroom: Playroom Table");
    g._set_showroom_environment("garden");
    EXPECT_EQ(g.showroom_environment, "playroom");
}

}  // namespace
}  // namespace marbleton
