#pragma once
// How the game's frames keep time with the display: adaptive vsync where the driver offers it
// (a late frame shows at once instead of waiting a whole refresh), else vsync, else the loop
// sleeps so that it runs no faster than the display refreshes. A window that presents to no
// display (SDL's offscreen driver) accepts any swap interval and waits for none, so it is
// capped too. The choice is a pure function of what the driver answers, for the tests.

#include <functional>
#include <string_view>

namespace mb {

struct FramePacing {
    int swap_interval = 0;           // as given to SDL_GL_SetSwapInterval
    double min_frame_seconds = 0.0;  // the sleeping cap; 0 when the swap waits by itself
};

inline constexpr int kDefaultRefreshHz = 60;

// try_swap_interval sets an interval and says whether the driver took it; refresh_hz is the
// display's rate (0 or less when unknown: 60 is assumed).
FramePacing choose_frame_pacing(bool presents_to_display,
                                const std::function<bool(int)>& try_swap_interval, int refresh_hz);

// Whether the SDL video driver shows frames on a display (not "offscreen" or "dummy").
bool driver_presents_to_display(std::string_view video_driver);

// How long to sleep after a present so that frames start at least min_frame_seconds apart.
double seconds_to_wait(double last_frame_start, double now, double min_frame_seconds);

}  // namespace mb
