// The pacing decision; see frame_pacing.hpp.

#include "platform/app/frame_pacing.hpp"

#include <algorithm>

namespace mb {

FramePacing choose_frame_pacing(bool presents_to_display,
                                const std::function<bool(int)>& try_swap_interval, int refresh_hz) {
    if (presents_to_display) {
        // The order is the preference: -1 is adaptive vsync, 1 plain vsync. The first one accepted
        // ends the search with no sleeping cap.
        for (int interval : {-1, 1}) {
            if (try_swap_interval(interval)) return {interval, 0.0};
        }
    }
    try_swap_interval(0);
    const int hz = refresh_hz > 0 ? refresh_hz : kDefaultRefreshHz;
    return {0, 1.0 / static_cast<double>(hz)};
}

bool driver_presents_to_display(std::string_view video_driver) {
    return !video_driver.empty() && video_driver != "offscreen" && video_driver != "dummy";
}

double seconds_to_wait(double last_frame_start, double now, double min_frame_seconds) {
    // A frame begun at 10.000 with a 0.016 minimum waits 0.012 at 10.004; a late frame gives 0,
    // not a negative time.
    return std::max(0.0, last_frame_start + min_frame_seconds - now);
}

}  // namespace mb
