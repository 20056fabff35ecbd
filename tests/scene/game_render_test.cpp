// The game's frames on a real GLES context: the plate, ghosts, solid bricks and the panels.

#include <gtest/gtest.h>

#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

glm::vec4 pixel_at(const mb::Image& image, int x, int y) {
    const auto* p = image.pixel(x, y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

glm::vec4 pixel(const mb::Image& image, glm::vec2 at) {
    return pixel_at(image, static_cast<int>(at.x), static_cast<int>(at.y));
}

HarnessOptions rendered() {
    HarnessOptions options;
    options.render = true;
    return options;
}

TEST(GameRender, PlateIsGreenWithStudsAndAGhostIsTranslucent) {
    GameHarness h(rendered());
    Main& g = h.game();
    EXPECT_EQ(g.build_root->children().size(), 1u + 225u + 1u + 2u);
    auto frame = h.step_frame(1.0f / 60.0f, true);
    ASSERT_TRUE(frame);

    // Plate between the studs, in front of the model: green dominant.
    const glm::vec2 plate_at = h.screen_of({1.2f, 0.0f, 1.2f});
    ASSERT_GT(plate_at.y, 0.4f * 960.0f);
    ASSERT_LT(plate_at.y, 0.7f * 960.0f);
    const glm::vec4 plate = pixel(*frame, plate_at);
    EXPECT_GT(plate.y, plate.x + 0.1f);
    EXPECT_GT(plate.y, plate.z + 0.1f);

    // A stud is a different green from the plate around it.
    const glm::vec4 stud = pixel(*frame, h.screen_of({0.96f, 0.08f, 1.44f}));
    EXPECT_GT(glm::length(glm::vec3(stud - plate)), 0.02f);
    EXPECT_GT(stud.y, stud.x);

    // The yellow ghost of step 1 stands over the plate: yellow mixed with what lies behind.
    const GhostEntry& ghost = *g.ghost_bricks[0];
    glm::vec3 front = ghost.node.root->global_position() + glm::vec3(0.0f, -0.5f, 0.49f);
    const glm::vec4 through = pixel(*frame, h.screen_of(front));
    EXPECT_GT(through.x, plate.x + 0.08f) << "ghost adds yellow";
    EXPECT_LT(through.x + through.y, 1.9f) << "ghost is not opaque";
}

TEST(GameRender, ASolidBrickIsOpaqueInItsColour) {
    GameHarness h(rendered());
    Main& g = h.game();
    h.use_model(
        testing::fixture_model({testing::row_step({"2x2|red"}), testing::row_step({"1x1|blue"})}));
    h.tap({270.0f, 430.0f});
    for (int i = 0; i < 20; ++i) h.step_frame();  // the pop-in settles
    auto frame = h.step_frame(1.0f / 60.0f, true);
    ASSERT_TRUE(frame);
    ASSERT_EQ(g.solid_bricks.size(), 1u);
    const glm::vec3 centre = g.solid_bricks[0].root->global_position();
    const glm::vec4 face = pixel(*frame, h.screen_of(centre + glm::vec3(0.0f, 0.0f, 0.48f)));
    EXPECT_GT(face.x, 0.45f);
    EXPECT_LT(face.y, face.x * 0.6f);
    EXPECT_LT(face.z, face.x * 0.6f);
}

TEST(GameRender, CompletionPanelShowsItsTexts) {
    GameHarness h(rendered());
    h.play_to_completion();
    ASSERT_TRUE(h.game().complete_panel->visible);
    auto frame = h.step_frame(1.0f / 60.0f, true);
    ASSERT_TRUE(frame);
    const mb::Rect title = h.game().complete_title_label->get_global_rect();
    // The title's letters: bright accent pixels on the dark panel.
    int bright = 0;
    for (int y = static_cast<int>(title.position.y); y < static_cast<int>(title.end().y); ++y) {
        for (int x = static_cast<int>(title.position.x); x < static_cast<int>(title.end().x); ++x) {
            const glm::vec4 c = pixel_at(*frame, x, y);
            bright += c.z > 0.7f && c.y > 0.6f;
        }
    }
    EXPECT_GT(bright, 60);
}

TEST(GameRender, TrayButtonsShowSwatchesAndTextAndUndoLooksDisabled) {
    GameHarness h(rendered());
    Main& g = h.game();
    h.choose_difficulty("hard");
    h.use_model(testing::fixture_model({testing::row_step({"1x1|red", "1x1|red", "2x2|blue"})}));
    auto frame = h.step_frame(1.0f / 60.0f, true);
    ASSERT_TRUE(frame);
    mb::Button* red = h.tray_button("1x1|red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->text, "1x1 x2\nRed");
    const mb::Rect swatch = red->children().front()->get_global_rect();
    const glm::vec4 swatch_colour = pixel(*frame, swatch.position + swatch.size * 0.5f);
    EXPECT_GT(swatch_colour.x, 0.7f);
    EXPECT_LT(swatch_colour.y, 0.3f);

    // The two text lines of the button: light pixels in its middle band.
    const mb::Rect r = red->get_global_rect();
    int light = 0;
    for (int y = static_cast<int>(r.position.y + r.size.y * 0.3f);
         y < static_cast<int>(r.end().y - 6); ++y) {
        for (int x = static_cast<int>(r.position.x + 20); x < static_cast<int>(r.end().x - 10);
             ++x) {
            light += pixel_at(*frame, x, y).x > 0.75f;
        }
    }
    EXPECT_GT(light, 40);

    // Undo is disabled with nothing placed; its face differs from the enabled Quick Snap.
    ASSERT_TRUE(g.undo_button->disabled);
    const mb::Rect undo = g.undo_button->get_global_rect();
    const mb::Rect quick = g.quick_snap_button->get_global_rect();
    const glm::vec4 undo_face = pixel(*frame, undo.position + glm::vec2(8.0f, undo.size.y * 0.5f));
    const glm::vec4 quick_face =
        pixel(*frame, quick.position + glm::vec2(8.0f, quick.size.y * 0.5f));
    EXPECT_GT(quick_face.z, undo_face.z + 0.1f);
}

}  // namespace
}  // namespace marbleton
