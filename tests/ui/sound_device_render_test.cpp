// The game with SDL's own audio output and haptics behind a real window (the offscreen video
// driver, SDL_AUDIODRIVER=dummy): the sounds are handed over after the first frame, the first
// snap opens the device and reaches the mixer, and the game closes with the device open.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/sdl_audio.hpp"
#include "platform/audio/sdl_haptics.hpp"
#include "tests/support/fixture_models.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton {
namespace {

using testing::GameHarness;
using testing::HarnessOptions;

TEST(SoundDevice, TheGamePlaysThroughSdlsAudioAndClosesWithItOpen) {
    HarnessOptions options;
    options.render = true;
    options.start = false;
    GameHarness h(options);
    auto audio = std::make_unique<mb::SdlAudio>();
    mb::SdlAudio& device = *audio;
    h.platform().set_audio(std::move(audio));
    h.platform().set_haptics(std::make_unique<mb::SdlHaptics>());
    h.start();
    h.step_frame();  // the sounds are handed over once the first frame is on screen
    h.step_frame();
    EXPECT_EQ(device.state(), mb::SdlAudio::State::closed) << "no device before a sound";

    h.use_model(testing::fixture_model({testing::row_step({"1x1|red", "1x1|blue"})}));
    h.tap_ghost(*h.game().ghost_bricks[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.state() != mb::SdlAudio::State::open &&
           device.state() != mb::SdlAudio::State::failed &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(device.state(), mb::SdlAudio::State::open);
    while (device.mixer()->sounds_started() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(device.mixer()->sounds_started(), 1u);  // the snap, held while the device opened
}

}  // namespace
}  // namespace marbleton
