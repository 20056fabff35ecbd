// The mixer on its own: requests into voices at their pitch, volume and delay, silence, the
// voice limit, and a limiter that never lets a pile-up clip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/mixer.hpp"

namespace mb {
namespace {

// At 1000 samples a second one sample lasts a millisecond, so a delay of 0.05 s is 50 samples.
constexpr int kRate = 1000;

// Clip 0: 100 samples at a steady 0.5; clip 1: a ramp from 0 to 0.99.
std::vector<AudioClip> test_clips() {
    AudioClip ramp;
    for (int i = 0; i < 100; ++i) ramp.samples.push_back(static_cast<float>(i) / 100.0f);
    return {AudioClip{std::vector<float>(100, 0.5f)}, ramp};
}

// Each call goes on from where the mixer's last one stopped, so two calls in a row give
// neighbouring stretches of sound.
std::vector<float> render(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    mixer.mix(out.data(), frames);
    return out;
}

// Samples that are not silent, counted.
int sounding(const std::vector<float>& out) {
    return static_cast<int>(
        std::count_if(out.begin(), out.end(), [](float s) { return s != 0.0f; }));
}

TEST(Mixer, PlaysARequestAtItsVolumePitchAndDelay) {
    struct Case {
        SoundRequest request;
        int first_sample;  // where the sound starts
        int length;        // samples it lasts
    };
    // A request lists clip, pitch, volume and delay. The lengths follow from the read positions in
    // 100 samples: pitch 2 reads 0, 2, up to 98, which is 50 samples, and pitch 0.5 reads 0, 0.5,
    // up to 99, which is 199.
    for (const Case c :
         {Case{{0, 1.0f, 0.5f, 0.0f}, 0, 100}, Case{{0, 2.0f, 0.5f, 0.0f}, 0, 50},
          Case{{0, 0.5f, 0.5f, 0.0f}, 0, 199}, Case{{0, 1.0f, 0.5f, 0.05f}, 50, 100}}) {
        Mixer mixer(kRate, test_clips());
        ASSERT_TRUE(mixer.post(c.request));
        const auto out = render(mixer, 400);
        EXPECT_EQ(sounding(out), c.length) << "pitch " << c.request.pitch;
        // The clip's 0.5 at volume 0.5 gives 0.25, which a float holds exactly, so the comparison
        // needs no tolerance.
        EXPECT_EQ(out[static_cast<std::size_t>(c.first_sample)], 0.25f);
        if (c.first_sample > 0) {
            EXPECT_EQ(out[static_cast<std::size_t>(c.first_sample) - 1], 0.0f);
        }
        EXPECT_EQ(mixer.voices_playing(), 0);
    }
}

TEST(Mixer, ASoundGoesOnAcrossBuffersAndAnOctaveUpReadsEverySecondSample) {
    Mixer mixer(kRate, test_clips());
    mixer.post({1, 2.0f, 1.0f, 0.0f});
    const auto first = render(mixer, 10);
    EXPECT_EQ(mixer.voices_playing(), 1);
    const auto second = render(mixer, 10);
    // At pitch 2 output sample n reads clip sample 2n: sample 1 gives 0.02, and sample 10, the
    // first of the second buffer, gives 0.2.
    EXPECT_FLOAT_EQ(first[1], 0.02f);
    EXPECT_FLOAT_EQ(second[0], 0.2f);
    EXPECT_EQ(mixer.frames_mixed(), 20u);
}

TEST(Mixer, RequestsItCannotPlayAreDropped) {
    Mixer mixer(kRate, test_clips());
    // Only clips 0 and 1 exist, so 2 and -1 are out of range; then come zero pitch, zero volume
    // and a pitch that is not a number. NaN fails every ordered comparison, so a plain test for
    // pitch <= 0 would let it through.
    for (const SoundRequest r : {SoundRequest{2}, SoundRequest{-1}, SoundRequest{0, 0.0f},
                                 SoundRequest{0, 1.0f, 0.0f}, SoundRequest{0, NAN, 1.0f}}) {
        mixer.post(r);
    }
    EXPECT_EQ(sounding(render(mixer, 200)), 0);
    EXPECT_EQ(mixer.sounds_started(), 0u);
}

TEST(Mixer, MoreSoundsThanVoicesKeepsTheFirstOnes) {
    Mixer mixer(kRate, test_clips());
    // All requests wait before the first mix, so the ten too many meet voices that are already
    // taken and may not push any out.
    for (int i = 0; i < Mixer::kVoices + 10; ++i) mixer.post({0, 1.0f, 0.01f});
    render(mixer, 10);
    EXPECT_EQ(mixer.voices_playing(), Mixer::kVoices);
    EXPECT_EQ(mixer.sounds_started(), static_cast<std::uint64_t>(Mixer::kVoices));
}

TEST(Mixer, SilencedItStopsWhatPlaysAndDropsWhatComes) {
    Mixer mixer(kRate, test_clips());
    mixer.post({0});
    render(mixer, 10);
    mixer.set_silenced(true);
    mixer.post({0});
    // This render takes the request posted during the silence, so there is nothing left to sound
    // once silence is lifted.
    EXPECT_EQ(sounding(render(mixer, 200)), 0);
    mixer.set_silenced(false);
    EXPECT_EQ(sounding(render(mixer, 200)), 0);  // nothing was kept for later
    mixer.post({0});
    EXPECT_EQ(sounding(render(mixer, 200)), 100);
}

TEST(Mixer, APileUpBendsBelowFullScaleInsteadOfClipping) {
    Mixer mixer(kRate, test_clips());
    // Each voice adds 0.5, so the plain sum is half of kVoices, and the limiter has to bring that
    // to just under or at 1.
    for (int i = 0; i < Mixer::kVoices; ++i) mixer.post({0, 1.0f, 1.0f});
    const auto out = render(mixer, 50);
    for (float s : out) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GT(s, 0.99f);
    }
    // Quiet sums pass unchanged; the curve rises steadily and stays symmetric.
    EXPECT_EQ(Mixer::soft_limit(0.5f), 0.5f);
    float last = 0.0f;
    for (float x = 0.0f; x < 30.0f; x += 0.01f) {
        const float y = Mixer::soft_limit(x);
        // Equal neighbours are allowed, because far up the curve the steps become too small for a
        // float to show.
        EXPECT_GE(y, last);
        EXPECT_LE(y, 1.0f);
        EXPECT_EQ(Mixer::soft_limit(-x), -y);
        last = y;
    }
}

}  // namespace
}  // namespace mb
