// On the real renderer: a frame with nothing new is neither drawn nor swapped, and the window
// keeps the picture it showed; a change, or the window system losing the picture, draws again.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/platform.hpp"
#include "platform/app/sdl_backend.hpp"
#include "platform/ui/controls.hpp"
#include "tests/platform_app/window_events.hpp"

namespace mb {
namespace {

using testing::push_window_event;

TEST(StillFramesRender, ASkippedFrameLeavesThePictureAsItWas) {
    auto owned = std::make_unique<SdlBackend>(GlWindowOptions{{120, 200}});
    SdlBackend& backend = *owned;
    const auto temp = std::filesystem::temp_directory_path();
    Platform platform(std::move(owned), std::make_unique<ManualClock>(), FileRoots{temp, temp},
                      Platform::default_font_path());
    auto card = platform.ui().root().make_child<ColorRect>(glm::vec4(0.9f, 0.2f, 0.1f, 1.0f));
    card->set_anchors(0.1f, 0.1f, 0.9f, 0.5f);
    auto text = platform.ui().root().make_child<Label>("Still");
    text->set_anchors(0.0f, 0.6f, 1.0f, 0.9f);

    const auto first = platform.step_frame(0.016f, true);
    ASSERT_TRUE(first);
    const int presented = backend.presented_frames();
    for (int i = 0; i < 3; ++i) {
        const auto again = platform.step_frame(0.016f, true);
        ASSERT_TRUE(again);
        EXPECT_FALSE(platform.last_frame_drawn());
        EXPECT_EQ(backend.presented_frames(), presented) << "no draw, no swap";
        EXPECT_EQ(again->rgba, first->rgba) << "the window shows the same picture";
    }

    card->color = {0.1f, 0.2f, 0.9f, 1.0f};
    const auto changed = platform.step_frame(0.016f, true);
    ASSERT_TRUE(changed);
    EXPECT_EQ(backend.presented_frames(), presented + 1);
    EXPECT_NE(changed->rgba, first->rgba);
    const std::uint8_t* centre = changed->pixel(60, 60);
    EXPECT_GT(centre[2], 200);

    // The window system lost the picture: drawn again though nothing changed.
    push_window_event(backend.window(), SDL_WINDOWEVENT_EXPOSED);
    const auto exposed = platform.step_frame(0.016f, true);
    EXPECT_EQ(backend.presented_frames(), presented + 2);
    ASSERT_TRUE(exposed);
    EXPECT_EQ(exposed->rgba, changed->rgba);
}

}  // namespace
}  // namespace mb
