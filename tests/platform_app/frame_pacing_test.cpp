// The pacing decision from what the driver answers, and the sleeping cap's arithmetic.

#include "platform/app/frame_pacing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mb {
namespace {

// One driver and the decision expected for it. The tries are compared as well as the result, so
// the order in which intervals are asked for is fixed too.
struct PacingCase {
    const char* name;
    bool presents_to_display;
    std::vector<int> accepted;  // the swap intervals the driver takes
    int refresh_hz;
    std::vector<int> expected_tries;
    FramePacing expected;
};

// The last braces hold the swap interval and the shortest frame time in seconds, where 0.0 means
// no cap. A cap appears just in the rows that end with interval 0: at 75 Hz it is 1/75 s.
const PacingCase kPacingCases[] = {
    {"adaptive vsync where offered", true, {-1, 0, 1}, 60, {-1}, {-1, 0.0}},
    {"vsync when adaptive is refused", true, {0, 1}, 144, {-1, 1}, {1, 0.0}},
    {"a cap at the refresh rate without vsync", true, {0}, 75, {-1, 1, 0}, {0, 1.0 / 75.0}},
    {"60 Hz when the rate is unknown", true, {0}, 0, {-1, 1, 0}, {0, 1.0 / 60.0}},
    // The offscreen driver takes every interval and waits for none.
    {"no display: capped though vsync is accepted", false, {-1, 0, 1}, 0, {0}, {0, 1.0 / 60.0}},
};

TEST(FramePacing, AdaptiveThenVsyncThenACapAtTheRefreshRate) {
    for (const PacingCase& c : kPacingCases) {
        SCOPED_TRACE(c.name);
        std::vector<int> tries;
        // The callback plays the driver: it notes each interval asked for and accepts those listed
        // in the case.
        const FramePacing pacing = choose_frame_pacing(
            c.presents_to_display,
            [&](int interval) {
                tries.push_back(interval);
                return std::find(c.accepted.begin(), c.accepted.end(), interval) !=
                       c.accepted.end();
            },
            c.refresh_hz);
        EXPECT_EQ(tries, c.expected_tries);
        EXPECT_EQ(pacing.swap_interval, c.expected.swap_interval);
        EXPECT_DOUBLE_EQ(pacing.min_frame_seconds, c.expected.min_frame_seconds);
    }
}

TEST(FramePacing, DriversWithoutADisplayAreKnown) {
    EXPECT_FALSE(driver_presents_to_display("offscreen"));
    EXPECT_FALSE(driver_presents_to_display("dummy"));
    // An empty driver name counts as having no display.
    EXPECT_FALSE(driver_presents_to_display(""));
    EXPECT_TRUE(driver_presents_to_display("x11"));
    EXPECT_TRUE(driver_presents_to_display("wayland"));
}

TEST(FramePacing, TheCapSleepsOnlyWhatIsLeftOfTheFrame) {
    // Of a 16 ms frame begun at 10.0, 4 ms have passed, so 12 ms are left. The tolerance is for
    // 10.004, which has no exact binary form.
    EXPECT_NEAR(seconds_to_wait(10.0, 10.004, 0.016), 0.012, 1e-9);
    // 20 ms have passed, so the difference would be -4 ms; it is held at zero.
    EXPECT_DOUBLE_EQ(seconds_to_wait(10.0, 10.020, 0.016), 0.0) << "a late frame waits not";
    EXPECT_DOUBLE_EQ(seconds_to_wait(10.0, 10.001, 0.0), 0.0) << "no cap";
}

}  // namespace
}  // namespace mb
