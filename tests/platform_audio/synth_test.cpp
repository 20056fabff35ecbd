// The synthesiser's building blocks, measured on the samples they make.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/synth.hpp"

namespace mb {
namespace {

constexpr int kRate = 48000;

// Upward zero crossings per second over part of a clip: its pitch for a plain tone.
float crossings_per_second(const AudioClip& clip, float from, float to) {
    // The times are in seconds and must lie within the clip. Counting only upward crossings gives
    // one per cycle, in steps of one over the window's length: 1.25 Hz for 0.8 s but 10 Hz for 0.1
    // s, which is why the short windows below get a wider tolerance.
    const auto begin = static_cast<std::size_t>(from * kRate);
    const auto end = static_cast<std::size_t>(to * kRate);
    int count = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (clip.samples[i - 1] < 0.0f && clip.samples[i] >= 0.0f) ++count;
    }
    return static_cast<float>(count) / (to - from);
}

// Root mean square level between two times in seconds. The window must not be empty, as the sum is
// divided by its number of samples.
float rms(const AudioClip& clip, float from, float to) {
    double sum = 0.0;
    const auto begin = static_cast<std::size_t>(from * kRate);
    const auto end = static_cast<std::size_t>(to * kRate);
    for (std::size_t i = begin; i < end; ++i) sum += clip.samples[i] * clip.samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

TEST(Synth, ATonesPitchAndGlide) {
    Tone steady;
    steady.env = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    steady.frequency = 440.0f;
    const AudioClip a = ClipBuilder(kRate, 1.0f).add(steady).finish(0.5f);
    EXPECT_NEAR(crossings_per_second(a, 0.1f, 0.9f), 440.0f, 3.0f);

    Tone glide = steady;
    glide.end_frequency = 880.0f;
    const AudioClip b = ClipBuilder(kRate, 1.0f).add(glide).finish(0.5f);
    // The glide is even in octaves, not in hertz: from 440 to 880 over one second the pitch at
    // time t is 440 times 2 to the power t. The middle of each window is used, so about 455 Hz is
    // expected at 0.05 s and 850 Hz at 0.95 s.
    EXPECT_NEAR(crossings_per_second(b, 0.0f, 0.1f), 440.0f * std::exp2(0.05f), 15.0f);
    EXPECT_NEAR(crossings_per_second(b, 0.9f, 1.0f), 440.0f * std::exp2(0.95f), 15.0f);
}

TEST(Synth, FinishScalesToItsPeakAndFadesOut) {
    Tone tone;
    tone.env = {0.0f, 0.2f, 0.01f, 0.05f, 3.0f};  // far louder than full scale before finish
    Noise noise;
    noise.env = {0.05f, 0.1f, 0.0f, 0.0f, 2.0f};
    const AudioClip clip = ClipBuilder(kRate, 0.2f).add(tone).add(noise).finish(0.6f);
    ASSERT_EQ(clip.samples.size(), static_cast<std::size_t>(0.2f * kRate));
    EXPECT_FLOAT_EQ(peak_of(clip), 0.6f);
    EXPECT_EQ(clip.samples.back(), 0.0f);
    EXPECT_EQ(clip.samples.front(), 0.0f);  // the attack starts from nothing
}

TEST(Synth, AnEnvelopeRisesThenFalls) {
    Tone tone;
    tone.env = {0.1f, 0.8f, 0.1f, 0.1f, 1.0f};
    const AudioClip clip = ClipBuilder(kRate, 1.0f).add(tone).finish(1.0f);
    EXPECT_EQ(rms(clip, 0.0f, 0.1f), 0.0f);  // before its start
    EXPECT_GT(rms(clip, 0.15f, 0.2f), rms(clip, 0.1f, 0.12f));
    // The windows are 0.1 s apart and the level falls by a factor of e in that time, to about
    // 0.37. A ratio is compared because finish() has scaled the whole clip.
    EXPECT_NEAR(rms(clip, 0.4f, 0.45f) / rms(clip, 0.3f, 0.35f), std::exp(-1.0f), 0.05f);
    // The envelope starts at 0.1 and lasts 0.8, so it ends at 0.9; the window begins slightly
    // later to keep clear of the edge.
    EXPECT_EQ(rms(clip, 0.91f, 1.0f), 0.0f);  // after its end
}

TEST(Synth, NoiseIsTheSameForTheSameSeedAndFiltersSmooth) {
    const auto noise_clip = [](std::uint32_t seed, float smoothing, bool high_pass) {
        Noise noise;
        noise.env = {0.0f, 0.5f, 0.0f, 0.0f, 1.0f};
        noise.seed = seed;
        noise.smoothing = smoothing;
        noise.high_pass = high_pass;
        return ClipBuilder(kRate, 0.5f).add(noise).finish(0.5f);
    };
    // The vectors are compared sample by sample, so one seed has to give exactly the same noise
    // each time.
    EXPECT_EQ(noise_clip(7, 0.0f, false).samples, noise_clip(7, 0.0f, false).samples);
    EXPECT_NE(noise_clip(7, 0.0f, false).samples, noise_clip(8, 0.0f, false).samples);
    // Rough noise crosses zero often; the low-passed kind far less, the high-passed kind more.
    const float white = crossings_per_second(noise_clip(7, 0.0f, false), 0.0f, 0.4f);
    EXPECT_LT(crossings_per_second(noise_clip(7, 0.95f, false), 0.0f, 0.4f), white / 3.0f);
    // The same smoothing value is used for both filters, so only the high_pass flag makes the
    // crossings rise instead of fall.
    EXPECT_GT(crossings_per_second(noise_clip(7, 0.95f, true), 0.0f, 0.4f), white);
}

}  // namespace
}  // namespace mb
