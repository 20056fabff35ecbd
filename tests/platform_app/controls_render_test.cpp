// Styled controls with text drawn by the real renderer through the platform's frame.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/platform.hpp"
#include "platform/app/sdl_backend.hpp"
#include "platform/ui/controls.hpp"

namespace mb {
namespace {

// Cuts the position down to a whole pixel, which must lie inside the image, and scales bytes to
// 0..1, so 204 reads as 0.8. Alpha is left out.
glm::vec3 rgb_at(const Image& image, glm::vec2 at) {
    const auto* p = image.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    return glm::vec3(p[0], p[1], p[2]) / 255.0f;
}

TEST(ControlsRender, PanelBorderFillAndTextReachThePixels) {
    const auto temp = std::filesystem::temp_directory_path();
    Platform platform(std::make_unique<SdlBackend>(GlWindowOptions{{540, 960}}),
                      std::make_unique<ManualClock>(), FileRoots{temp, temp},
                      Platform::default_font_path());
    // Black at both ends keeps the background far from the white that is counted below.
    platform.scene().background_top = platform.scene().background_bottom = {0.0f, 0.0f, 0.0f, 1.0f};

    auto panel = platform.ui().root().make_child<Panel>("Card");
    // On the 540 by 960 window these fractions span x 54 to 486 and y 96 to 288.
    panel->set_anchors(0.1f, 0.1f, 0.9f, 0.3f);
    panel->style = StyleBox{{0.1f, 0.2f, 0.6f, 1.0f}, 12.0f, {1.0f, 0.8f, 0.0f, 1.0f}, 4.0f};
    auto label = panel->make_child<Label>("\u2605 Stars \u2022 and \u2014 dashes", "Text");
    label->set_full_rect();
    label->font_size = 28.0f;
    label->font_color = {1.0f, 1.0f, 1.0f, 1.0f};
    label->horizontal_alignment = HAlign::center;

    auto frame = platform.step_frame(0.016f, true);
    ASSERT_TRUE(frame);
    const Rect r = panel->get_global_rect();
    // Border band on the left edge, fill just inside it.
    const glm::vec3 border = rgb_at(*frame, {r.position.x + 2.0f, r.position.y + r.size.y * 0.5f});
    EXPECT_NEAR(border.x, 1.0f, 0.1f);
    EXPECT_NEAR(border.y, 0.8f, 0.1f);
    const glm::vec3 fill = rgb_at(*frame, {r.position.x + 12.0f, r.position.y + 12.0f});
    EXPECT_NEAR(fill.z, 0.6f, 0.08f);
    // The text: white pixels in the middle band of the panel, and the star on the left.
    const TextLayout& layout = label->text_layout();
    // The left edge of the text is worked out from the first line alone, so the label must not
    // have wrapped.
    ASSERT_EQ(layout.lines.size(), 1u);
    int white = 0;
    int star = 0;
    const float text_left = r.position.x + (r.size.x - layout.lines[0].width) * 0.5f;
    for (int y = static_cast<int>(r.position.y + r.size.y * 0.35f);
         y < static_cast<int>(r.position.y + r.size.y * 0.65f); ++y) {
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
            const glm::vec3 c = rgb_at(*frame, {static_cast<float>(x), static_cast<float>(y)});
            // All three channels must be high. The border has no blue and the fill little red, so
            // neither is counted as text.
            if (c.x > 0.8f && c.y > 0.8f && c.z > 0.8f) {
                ++white;
                // The star is the first glyph, so white within one font size (28 pixels) of the
                // text's left edge is taken as its own.
                if (static_cast<float>(x) < text_left + 28.0f) ++star;
            }
        }
    }
    // Lower bounds rather than exact counts, as smoothed glyph edges may shift a few pixels.
    EXPECT_GT(white, 300);
    EXPECT_GT(star, 20);
    // Outside the panel the dark background stays.
    EXPECT_LT(rgb_at(*frame, {5.0f, 5.0f}).x, 0.1f);
}

}  // namespace
}  // namespace mb
