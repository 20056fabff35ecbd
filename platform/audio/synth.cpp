#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mb {
namespace {

constexpr float kFadeSeconds = 0.005f;

}  // namespace

ClipBuilder::ClipBuilder(int sample_rate, float seconds)
    : rate_(std::max(sample_rate, 1)),
      samples_(static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(rate_))) {}

int ClipBuilder::first_sample(const Envelope& env) const {
    return std::max(0, static_cast<int>(env.start * static_cast<float>(rate_)));
}

int ClipBuilder::end_sample(const Envelope& env) const {
    const auto end = static_cast<int>((env.start + env.length) * static_cast<float>(rate_));
    return std::clamp(end, 0, static_cast<int>(samples_.size()));
}

float ClipBuilder::level(const Envelope& env, int index) const {
    const float t = static_cast<float>(index) / static_cast<float>(rate_) - env.start;
    if (t < 0.0f || t > env.length) return 0.0f;
    if (env.attack > 0.0f && t < env.attack) return env.gain * t / env.attack;
    if (env.decay <= 0.0f) return env.gain;
    return env.gain * std::exp(-(t - env.attack) / env.decay);
}

ClipBuilder& ClipBuilder::add(const Tone& tone) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const int begin = first_sample(tone.env);
    const int end = end_sample(tone.env);
    const double glide = tone.end_frequency > 0.0f && tone.env.length > 0.0f
                             ? std::log(tone.end_frequency / tone.frequency) / tone.env.length
                             : 0.0;
    double phase = 0.0;
    for (int i = begin; i < end; ++i) {
        const double t = static_cast<double>(i - begin) / rate_;
        double frequency = tone.frequency * std::exp(glide * t);
        if (tone.vibrato_hz > 0.0f)
            frequency *= 1.0 + tone.vibrato_depth * std::sin(kTwoPi * tone.vibrato_hz * t);
        phase += kTwoPi * frequency / rate_;
        double sum = 0.0;
        for (std::size_t k = 0; k < tone.harmonics.size(); ++k) {
            if (tone.harmonics[k] != 0.0f)
                sum += tone.harmonics[k] * std::sin(phase * static_cast<double>(k + 1));
        }
        samples_[static_cast<std::size_t>(i)] += level(tone.env, i) * static_cast<float>(sum);
    }
    return *this;
}

ClipBuilder& ClipBuilder::add(const Noise& noise) {
    std::uint32_t state = noise.seed != 0 ? noise.seed : 1;
    float low = 0.0f;
    const int end = end_sample(noise.env);
    for (int i = first_sample(noise.env); i < end; ++i) {
        state ^= state << 13;  // xorshift32: cheap, seeded, the same everywhere
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        low += (1.0f - noise.smoothing) * (white - low);
        const float value = noise.high_pass ? white - low : low;
        samples_[static_cast<std::size_t>(i)] += level(noise.env, i) * value;
    }
    return *this;
}

AudioClip ClipBuilder::finish(float peak) {
    AudioClip clip{std::move(samples_)};
    samples_.clear();
    const float loudest = peak_of(clip);
    if (loudest > 0.0f) {
        for (float& s : clip.samples) s *= peak / loudest;
    }
    const auto fade = std::min(clip.samples.size(),
                               static_cast<std::size_t>(kFadeSeconds * static_cast<float>(rate_)));
    for (std::size_t i = 0; i < fade; ++i) {
        clip.samples[clip.samples.size() - 1 - i] *=
            static_cast<float>(i) / static_cast<float>(fade);
    }
    return clip;
}

float peak_of(const AudioClip& clip) {
    float loudest = 0.0f;
    for (float s : clip.samples) loudest = std::max(loudest, std::fabs(s));
    return loudest;
}

}  // namespace mb
