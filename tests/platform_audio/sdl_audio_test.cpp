// SDL's real audio device under the dummy driver (SDL_AUDIODRIVER=dummy in the tests'
// environment): it opens off the main thread, makes its clips at the device's rate, and plays
// them through the mixer's callback. Waits are for the device's own progress, bounded.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/audio/sdl_audio.hpp"
#include "platform/audio/sdl_haptics.hpp"

namespace mb {
namespace {

bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SdlAudio, OpensTheDummyDeviceAndPlaysThroughTheCallback) {
    SdlAudio audio;
    int made_for = 0;
    audio.play({0});  // before load: dropped, nothing opens
    EXPECT_EQ(audio.state(), SdlAudio::State::closed);
    audio.load([&](int rate) {
        made_for = rate;
        return std::vector<AudioClip>{
            AudioClip{std::vector<float>(static_cast<std::size_t>(rate) / 20, 0.3f)}};
    });
    ASSERT_TRUE(wait_until([&] { return audio.state() != SdlAudio::State::opening; }));
    ASSERT_EQ(audio.state(), SdlAudio::State::open) << SDL_GetError();
    ASSERT_NE(audio.mixer(), nullptr);
    EXPECT_EQ(made_for, audio.mixer()->sample_rate());

    audio.play({0, 1.5f, 0.8f});
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->sounds_started() == 1; }));
    const std::uint64_t started_at = audio.mixer()->frames_mixed();
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->voices_playing() == 0; }));
    EXPECT_GT(audio.mixer()->frames_mixed(), started_at);

    // Silenced, a request is taken and dropped at once.
    audio.set_silenced(true);
    audio.play({0});
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->sounds_started() == 2; }));
    const std::uint64_t mixed = audio.mixer()->frames_mixed();
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->frames_mixed() > mixed; }));
    EXPECT_EQ(audio.mixer()->voices_playing(), 0);
}

TEST(SdlAudio, WithoutADeviceItStaysSilent) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudio audio;
        audio.load([](int) { return std::vector<AudioClip>{}; });
        ASSERT_TRUE(wait_until([&] { return audio.state() != SdlAudio::State::opening; }));
        EXPECT_EQ(audio.state(), SdlAudio::State::failed);
        EXPECT_EQ(audio.mixer(), nullptr);
        audio.play({0});
        audio.set_silenced(true);
    }
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SdlHaptics, WithNoMotorAPulseDoesNothing) {
    SdlHaptics haptics;
    haptics.pulse(1.0f, 100);  // before anything was looked for
    haptics.prepare();
    ASSERT_TRUE(wait_until([&] { return haptics.state() != SdlHaptics::State::looking; }));
    haptics.pulse(0.5f, 20);
    // A machine with a motor would answer ready; the test machines have none.
    EXPECT_NE(haptics.state(), SdlHaptics::State::closed);
}

}  // namespace
}  // namespace mb
