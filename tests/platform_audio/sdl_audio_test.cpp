// SDL's real audio device under the dummy driver (SDL_AUDIODRIVER=dummy in the tests'
// environment): it opens off the main thread on the first sound, makes its clips at the
// device's rate, plays them through the mixer's callback and closes once quiet. Waits are for the
// device's own progress, bounded.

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

std::vector<AudioClip> one_clip(int rate, double seconds) {
    return {AudioClip{std::vector<float>(static_cast<std::size_t>(rate * seconds), 0.3f)}};
}

TEST(SdlAudio, OpensOnTheFirstSoundAndPlaysItThroughTheCallback) {
    SdlAudio audio;
    int made_for = 0;
    audio.play({0});  // before load: dropped, nothing opens
    EXPECT_EQ(audio.state(), SdlAudio::State::unloaded);
    audio.load([&](int rate) {
        made_for = rate;
        return one_clip(rate, 0.05);
    });
    EXPECT_EQ(audio.state(), SdlAudio::State::closed);  // no device until a sound is wanted
    EXPECT_LT(audio.poll(), 0.0);

    audio.play({0, 1.5f, 0.8f});  // waits for the opening, then plays
    ASSERT_TRUE(wait_until([&] { return audio.state() != SdlAudio::State::opening; }));
    ASSERT_EQ(audio.state(), SdlAudio::State::open) << SDL_GetError();
    ASSERT_NE(audio.mixer(), nullptr);
    EXPECT_EQ(made_for, audio.mixer()->sample_rate());
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->sounds_started() == 1; }));
    const std::uint64_t started_at = audio.mixer()->frames_mixed();
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->voices_playing() == 0; }));
    EXPECT_GT(audio.mixer()->frames_mixed(), started_at);
    EXPECT_GT(audio.poll(), 0.0);  // just played: it stays open a while

    // Silenced, a request is taken and dropped at once.
    audio.set_silenced(true);
    audio.play({0});
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->sounds_started() == 2; }));
    const std::uint64_t mixed = audio.mixer()->frames_mixed();
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->frames_mixed() > mixed; }));
    EXPECT_EQ(audio.mixer()->voices_playing(), 0);
}

TEST(SdlAudio, ClosesOnceQuietAndOpensAgainForTheNextSound) {
    SdlAudio audio(0.0);  // closes as soon as nothing rings
    int clips_made = 0;
    audio.load([&](int rate) {
        ++clips_made;
        return one_clip(rate, 1.0);
    });
    audio.play({0});
    ASSERT_TRUE(wait_until([&] { return audio.state() != SdlAudio::State::opening; }));
    ASSERT_EQ(audio.state(), SdlAudio::State::open) << SDL_GetError();

    // While the sound rings (or waits to be taken) the device stays open.
    EXPECT_GT(audio.poll(), 0.0);
    EXPECT_EQ(audio.state(), SdlAudio::State::open);
    const Mixer* mixer = audio.mixer();
    ASSERT_TRUE(wait_until([&] { return audio.poll() < 0.0; }));
    EXPECT_EQ(mixer->voices_playing(), 0);  // closed only once the sound had ended
    ASSERT_TRUE(wait_until([&] { return audio.state() == SdlAudio::State::closed; }));

    // A sound, even while it closes, opens it again with the clips it has.
    audio.play({0, 2.0f});
    audio.play({0, 4.0f});
    ASSERT_TRUE(wait_until([&] { return audio.state() == SdlAudio::State::open; }));
    EXPECT_EQ(audio.times_opened(), 2);
    EXPECT_EQ(clips_made, 1);
    ASSERT_TRUE(wait_until([&] { return audio.mixer()->sounds_started() == 3; }));
}

TEST(SdlAudio, WithoutADeviceItStaysSilent) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudio audio;
        audio.load([](int) { return std::vector<AudioClip>{}; });
        audio.play({0});
        ASSERT_TRUE(wait_until([&] { return audio.state() != SdlAudio::State::opening; }));
        EXPECT_EQ(audio.state(), SdlAudio::State::failed);
        EXPECT_EQ(audio.mixer(), nullptr);
        audio.play({0});
        audio.set_silenced(true);
        EXPECT_LT(audio.poll(), 0.0);
        EXPECT_EQ(audio.times_opened(), 0);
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
