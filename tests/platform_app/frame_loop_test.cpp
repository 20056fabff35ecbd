/*
 * Runs a whole Platform on a headless 540 by 960 backend and checks what happens within a frame,
 * and in which order. The tests hand their callbacks to start, push events or add pollers, and
 * then call step_frame with a fixed time. Those callbacks write to a shared log or raise counters,
 * which are read once the step has returned. Presses go to the controls first, and the game's
 * input callback gets what they leave. The last test steps no frame and reads the UI scale
 * straight after changing the backend.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/platform.hpp"
#include "platform/ui/button.hpp"

namespace mb {
namespace {

// GoogleTest builds a new fixture for each test, so the log starts empty and no poller or node
// carries over.
class FrameLoop : public ::testing::Test {
  protected:
    FrameLoop()
        : platform(std::make_unique<HeadlessBackend>(glm::ivec2{540, 960}),
                   std::make_unique<ManualClock>(),
                   FileRoots{std::filesystem::temp_directory_path().string(),
                             std::filesystem::temp_directory_path().string()},
                   Platform::default_font_path()) {}
    Platform platform;
    std::vector<std::string> log;
};

TEST_F(FrameLoop, RunsInputFrameAnimationDeferredAndRemovalInThatOrder) {
    auto node = std::make_shared<Node3D>("visual");
    platform.scene().root->add_child(node);
    // The handle does not keep the node alive. With the local pointer reset, the scene tree is
    // left as the owner, so the handle can show when the tree lets go.
    Handle<Node3D> handle(node);
    node.reset();

    platform.start({[] {},
                    [&](float) {
                        log.push_back("frame");
                        platform.call_deferred([&] {
                            log.push_back("deferred");
                            // A removed node is hidden at once but still named until the end.
                            EXPECT_TRUE(handle.alive());
                            EXPECT_FALSE(handle->is_visible_in_tree());
                            // A call deferred from within a deferred call still runs in the same
                            // frame, after the one that queued it.
                            platform.call_deferred([&] { log.push_back("deferred by deferred"); });
                        });
                        handle->queue_free();
                    },
                    [&](const InputEvent&) { log.push_back("input"); }});
    platform.tweens().method([&](float) { log.push_back("tween"); }, 0.0f, 1.0f, 1.0f,
                             Ease::linear);
    platform.push_event(MouseButtonEvent{MouseButton::left, {270.0f, 480.0f}, true, false});

    platform.step_frame(1.0f / 60.0f);

    EXPECT_EQ(log, (std::vector<std::string>{"input", "frame", "tween", "deferred",
                                             "deferred by deferred"}));
    EXPECT_FALSE(handle.alive());
    EXPECT_TRUE(platform.scene().root->children().empty());
}

TEST_F(FrameLoop, APollerMayAddPollersWhileItRuns) {
    // Enough additions to move a growing container's storage under the running poller.
    int added = 0;
    platform.add_poller([&] {
        log.push_back("first");
        // The counter outlives the poller's runs, so the 40 are added in the first frame and not
        // again.
        for (; added < 40; ++added) platform.add_poller([&] { log.push_back("added"); });
        log.push_back("first, after adding");
    });
    platform.start({[] {}, [](float) {}, [](const InputEvent&) {}});

    platform.step_frame(1.0f / 60.0f);
    // Two lines from the first poller and one from each of the 40 added make 42, and the second
    // frame logs the same number again.
    EXPECT_EQ(log.size(), 42u);
    EXPECT_EQ(log[1], "first, after adding");
    platform.step_frame(1.0f / 60.0f);
    EXPECT_EQ(log.size(), 42u + 42u);
}

TEST_F(FrameLoop, ControlsTakeTheirPressesAndTheRestReachesTheGame) {
    auto button = std::make_shared<Button>("Take");
    button->set_anchors(0.0f, 0.0f, 1.0f, 0.5f);
    int fired = 0;
    button->on_pressed = [&] { ++fired; };
    platform.ui().root().add_child(button);
    int game_events = 0;
    platform.start({[] {}, [](float) {}, [&](const InputEvent&) { ++game_events; }});

    platform.push_event(MouseButtonEvent{MouseButton::left, {100.0f, 100.0f}, true, false});
    platform.push_event(MouseButtonEvent{MouseButton::left, {100.0f, 100.0f}, false, false});
    // The button covers the upper half, y 0 to 480. The press and release at y 100 are one click
    // that the game never sees; this press at y 800 misses it and is the one game event.
    platform.push_event(MouseButtonEvent{MouseButton::left, {100.0f, 800.0f}, true, false});
    platform.step_frame(0.016f);

    EXPECT_EQ(fired, 1);
    EXPECT_EQ(game_events, 1);
}

// A poller that adds another while it runs (a sign-in answer makes the vault, which polls
// too) goes on safely, and the new one runs from the same frame on.
TEST_F(FrameLoop, APollerMayAddAnother) {
    int added_runs = 0;
    int first_runs = 0;
    platform.add_poller([&] {
        if (first_runs == 0) {
            for (int i = 0; i < 64; ++i) platform.add_poller([&] { ++added_runs; });
        }
        ++first_runs;  // after the additions: its own closure must still be there
    });
    platform.start({[] {}, [](float) {}, [](const InputEvent&) {}});
    platform.step_frame(0.016f);
    EXPECT_EQ(first_runs, 1);
    EXPECT_EQ(added_runs, 64);
    platform.step_frame(0.016f);
    EXPECT_EQ(first_runs, 2);
    EXPECT_EQ(added_runs, 128);
}

TEST_F(FrameLoop, UiScaleFollowsTheWindowAndItsPixelDensity) {
    EXPECT_FLOAT_EQ(platform.ui_scale(), 1.0f);
    auto& headless = static_cast<HeadlessBackend&>(platform.backend());
    headless.resize({1080, 2340});
    // Against the 540 by 960 window, the width gives 1080 / 540 = 2 and the height 2340 / 960 =
    // 2.44; the smaller one counts.
    EXPECT_FLOAT_EQ(platform.ui_scale(), 2.0f);
    headless.resize({1280, 720});
    // The height would give 720 / 960 = 0.75, but the scale does not drop below 1 here.
    EXPECT_FLOAT_EQ(platform.ui_scale(), 1.0f);
    // The same 360-point phone drawn at three pixels per point.
    headless.resize({1080, 1920});
    headless.set_pixel_density(3.0f);
    // The window's size alone would give 2; the higher pixel density wins.
    EXPECT_FLOAT_EQ(platform.ui_scale(), 3.0f);
}

}  // namespace
}  // namespace mb
