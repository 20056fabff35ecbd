// A minimised or hidden window on the real SDL backend (offscreen driver): the frame loop runs
// on but nothing is drawn or swapped until the window shows again.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/platform.hpp"
#include "platform/app/sdl_backend.hpp"
#include "tests/platform_app/window_events.hpp"

namespace mb {
namespace {

using testing::push_window_event;

TEST(WindowVisibility, NothingIsDrawnWhileMinimisedOrHidden) {
    auto owned = std::make_unique<SdlBackend>(GlWindowOptions{{64, 64}});
    SdlBackend& backend = *owned;
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    Platform platform(std::move(owned), std::make_unique<ManualClock>(), FileRoots{temp, temp},
                      Platform::default_font_path());
    int frames = 0;
    platform.start({[] {}, [&](float) { ++frames; }, [](const InputEvent&) {}});

    EXPECT_TRUE(platform.step_frame(0.016f, true).has_value());
    EXPECT_EQ(backend.presented_frames(), 1);

    const struct {
        SDL_WindowEventID hide;
        SDL_WindowEventID show;
    } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                 {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hide));
        const int presented = backend.presented_frames();
        const int handled = frames;
        push_window_event(backend.window(), c.hide);
        EXPECT_FALSE(platform.step_frame(0.016f, true).has_value());
        EXPECT_FALSE(platform.step_frame(0.016f, true).has_value());
        EXPECT_FALSE(backend.visible());
        EXPECT_EQ(backend.presented_frames(), presented) << "no render, no swap";
        EXPECT_EQ(frames, handled + 2) << "the game's frames still run";

        push_window_event(backend.window(), c.show);
        EXPECT_TRUE(platform.step_frame(0.016f, true).has_value());
        EXPECT_EQ(backend.presented_frames(), presented + 1);
    }
}

// The offscreen driver shows nothing on a display: a paced window there gets the sleeping cap.
TEST(WindowVisibility, OnlyPacedWindowsAreCappedAndOffscreenAtTheDefaultRate) {
    {
        SdlBackend unpaced(GlWindowOptions{{64, 64}});
        EXPECT_EQ(unpaced.pacing().min_frame_seconds, 0.0);
    }
    SdlBackend paced(GlWindowOptions{{64, 64}, "paced", true, true});
    EXPECT_EQ(paced.pacing().swap_interval, 0);
    EXPECT_DOUBLE_EQ(paced.pacing().min_frame_seconds, 1.0 / kDefaultRefreshHz);
}

}  // namespace
}  // namespace mb
