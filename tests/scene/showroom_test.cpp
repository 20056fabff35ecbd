// The Showroom screen, entering and leaving it, and the orbit camera.

#include <gtest/gtest.h>

#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;

// Flattens the open menu into strings, top to bottom: a label gives its text, and a row with
// children gives "row: " plus the text of its first child. That child is cast without a check, so
// it must be a label; a childless row that is no label is left out.
std::vector<std::string> menu_texts(Main& g) {
    std::vector<std::string> texts;
    for (const auto& row : g.content_menu_vbox->children()) {
        // A row waiting for deletion is still among the children, so without this skip the rows of
        // an earlier menu could be counted with the new ones.
        if (row->is_queued_for_deletion()) continue;
        if (auto* label = dynamic_cast<mb::Label*>(row.get())) {
            texts.push_back(label->text);
        } else if (!row->children().empty()) {
            texts.push_back("row: " + static_cast<mb::Label*>(row->children()[0].get())->text);
        }
    }
    return texts;
}

TEST(ShowroomMenu, ListsCompletedModelsByCollection) {
    GameHarness h;
    Main& g = h.game();
    h.press(h.find_button("Showroom"));
    EXPECT_EQ(menu_texts(g),
              (std::vector<std::string>{
                  "Completed builds are grouped by collection. Tap a model to orbit-view it.",
                  "No completed models yet. Finish a level to add it here."}));

    // The ids stand in another order than the rows expected below, where the duck comes before the
    // boat and the train last. The id ghost_model gets no row.
    g.completed_models = {"train", "boat", "duck", "ghost_model"};
    g._show_showroom_menu();
    h.step_frame();
    EXPECT_EQ(menu_texts(g),
              (std::vector<std::string>{
                  "Completed builds are grouped by collection. Tap a model to orbit-view it.",
                  "\u2014 Pond Friends \u2014", "row: Rubber Duck", "row: Sailboat",
                  "\u2014 Metro Bricks \u2014", "row: Block Train"}));

    // The list is not empty here, yet a single text remains: neither a collection heading nor the
    // hint about finishing a level joins it.
    g.completed_models = {"ghost_model"};
    g._show_showroom_menu();
    h.step_frame();
    EXPECT_EQ(menu_texts(g).size(), 1u);
}

// One session played in order, where each block starts from the state the one before it left, such
// as the yaw of 65 that the mouse motions must keep.
TEST(Showroom, EnterOrbitAndLeave) {
    GameHarness h;
    Main& g = h.game();
    h.play_to_completion();
    ASSERT_TRUE(g.complete_panel->visible);
    h.press(h.find_button("Showroom"));
    h.step_frame();
    mb::Button* view = nullptr;
    for (const auto& row : g.content_menu_vbox->children()) {
        for (const auto& child : row->children()) {
            if (auto* b = dynamic_cast<mb::Button*>(child.get()); b && b->text == "View") view = b;
        }
    }
    ASSERT_NE(view, nullptr);
    h.press(view);
    EXPECT_TRUE(g.showroom_mode);
    EXPECT_FALSE(g.content_menu_panel->visible);
    EXPECT_FALSE(g.complete_panel->visible);
    EXPECT_TRUE(g.showroom_back_panel->visible);
    EXPECT_FALSE(g.tray_panel->visible);
    EXPECT_FLOAT_EQ(g.background_material->albedo.w, 0.35f);
    EXPECT_EQ(g.message_label->text, "Showroom: Brick Shelf");
    h.step_frame();
    EXPECT_EQ(g.solid_root->children().size(), 5u);
    // Span 1.92 at yaw 30, pitch -20: distance 6.
    EXPECT_NEAR(g.camera->position.x, 2.819f, 2e-3f);
    // The orbit's centre is at 0.4 * 1.92 = 0.768, and 6 * sin 20 = 2.052 above it gives 2.820.
    // The horizontal reach, 6 * cos 20 = 5.638, splits by the yaw into 2.819 and 4.883.
    EXPECT_NEAR(g.camera->position.y, 2.820f, 2e-3f);
    EXPECT_NEAR(g.camera->position.z, 4.883f, 2e-3f);
    const mb::Ray centre =
        g.camera->ray_through(h.platform().viewport_size() * 0.5f, h.platform().viewport_size());
    // Follows the ray through the middle of the screen down to height 0.48, where it must meet the
    // vertical axis: the camera aims lower than the 0.768 it circles around.
    const float t = (0.48f - centre.origin.y) / centre.direction.y;
    EXPECT_NEAR(glm::length(centre.origin + t * centre.direction - glm::vec3(0.0f, 0.48f, 0.0f)),
                0.0f, 1e-3f);

    // A tap turns nothing and builds nothing; drags turn the camera, the pitch within its range.
    h.tap({270.0f, 430.0f});
    EXPECT_EQ(g.placed_bricks.size(), 5u);
    h.platform().push_event(mb::TouchDragEvent{0, {270.0f, 430.0f}, {100.0f, 1000.0f}});
    h.step_frame();
    // 100 units sideways at 0.35 degrees each add 35 to the starting yaw of 30, while the long
    // downward drag stops at the pitch limit of -60.
    EXPECT_FLOAT_EQ(g.showroom_yaw, 65.0f);
    EXPECT_FLOAT_EQ(g.showroom_pitch, -60.0f);
    h.platform().push_event(mb::MouseMotionEvent{{270.0f, 430.0f}, {0.0f, -1000.0f}, true, false});
    // Only the motion before this one may turn the camera. If this or the next counted, its 50
    // units would add 17.5 to the yaw.
    h.platform().push_event(mb::MouseMotionEvent{{270.0f, 430.0f}, {50.0f, 0.0f}, false, false});
    h.platform().push_event(mb::MouseMotionEvent{{270.0f, 430.0f}, {50.0f, 0.0f}, true, true});
    h.step_frame();
    EXPECT_FLOAT_EQ(g.showroom_pitch, 10.0f);
    EXPECT_FLOAT_EQ(g.showroom_yaw, 65.0f);
    // At pitch 10 the camera sinks below its centre: 0.768 - 6 * sin 10 is about -0.27.
    EXPECT_NEAR(g.camera->position.y, -0.27f, 0.01f);

    // Back to Build: the completed level returns as already built, with its tray.
    h.press(h.find_button("Back to Build"));
    EXPECT_FALSE(g.showroom_mode);
    EXPECT_FALSE(g.showroom_back_panel->visible);
    EXPECT_TRUE(g.tray_panel->visible);
    EXPECT_EQ(g.complete_title_label->text, "Already Built");
}

// Entering the showroom replaces the level's model; the ghost records of the level in progress
// still hold their own bricks (read under the sanitizers, this would be a use after free if
// they pointed into the old model).
TEST(Showroom, GhostRecordsOutliveTheLevelModel) {
    GameHarness h;
    Main& g = h.game();
    ASSERT_FALSE(g.ghost_bricks.empty());
    // Bricks and ghost records are both copied before the showroom is entered, so that they can be
    // compared once the current model has changed.
    const std::vector<BrickDef> step = g._current_step_bricks();
    std::vector<GhostRef> ghosts = g.ghost_bricks;
    g.completed_models = {"city_block"};
    g._enter_showroom("city_block");
    h.step_frame();
    ASSERT_EQ(g.current_model.id, "city_block");
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        EXPECT_EQ(Main::_tray_key(ghosts[i]->data.type, ghosts[i]->data.color),
                  Main::_tray_key(step[i].type, step[i].color));
        EXPECT_EQ(ghosts[i]->data.gx, step[i].gx);
    }
}

TEST(Showroom, RestartLeavesTheShowroomThenRebuilds) {
    GameHarness h;
    Main& g = h.game();
    g.completed_models = {"city_block"};
    g._enter_showroom("city_block");
    // 5.28 * 2.2 is 11.616, well over the distance of 6 that a small footprint gets; the duck's
    // 1.92 * 2.2 would be just 4.224.
    h.step_frame();
    // A footprint of 11 cells (5.28 units) is orbited at 2.2 times its span.
    EXPECT_NEAR(glm::length(g.camera->position - glm::vec3(0.0f, 5.28f * 0.4f, 0.0f)), 5.28f * 2.2f,
                1e-3f);
    h.press(h.find_button("Restart"));
    EXPECT_FALSE(g.showroom_mode);
    // Restart goes back to the level that was being built, not to the model on show.
    EXPECT_EQ(g.current_model.id, "duck");
    EXPECT_FALSE(g.level_completed);
    EXPECT_EQ(g.ghost_bricks.size(), 1u);

    // An unknown id leaves the current model as it was.
    g._enter_showroom("no_such_model");
    EXPECT_EQ(g.current_model.id, "duck");
}

}  // namespace
}  // namespace marbleton
