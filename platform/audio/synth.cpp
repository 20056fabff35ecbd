/*
 * Builds a clip by adding tones and noise into one sample buffer, each shaped by an EnvelopeWalk
 * that starts at the layer's first sample. finish then moves the buffer out, scales and fades it,
 * and leaves the builder empty, so later adds have no effect.
 */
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
    // Cut to the buffer: a layer running past the clip's end loses its tail, and the buffer never
    // grows.
    const auto end = static_cast<int>((env.start + env.length) * static_cast<float>(rate_));
    return std::clamp(end, 0, static_cast<int>(samples_.size()));
}

// An envelope sample by sample: the fall is a running product, not an exp per sample.
class ClipBuilder::EnvelopeWalk {
  public:
    EnvelopeWalk(const Envelope& env, int rate)
        : attack_(std::max(0.0f, env.attack * static_cast<float>(rate))),
          gain_(env.gain),
          fall_(env.decay > 0.0f ? std::exp(-1.0 / (static_cast<double>(env.decay) * rate)) : 1.0) {
    }
    float next() {
        const float t = static_cast<float>(n_++);
        // With a zero attack this is skipped from the first sample, so nothing is divided by zero.
        // The fall starts only after the rise, from full gain.
        if (t < attack_) return gain_ * t / attack_;
        const auto value = static_cast<float>(gain_ * level_);
        level_ *= fall_;
        return value;
    }

  private:
    float attack_;
    float gain_;
    double fall_;
    double level_ = 1.0;
    int n_ = 0;
};

ClipBuilder& ClipBuilder::add(const Tone& tone) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const int begin = first_sample(tone.env);
    const int end = end_sample(tone.env);
    // The ratio per sample that reaches end_frequency after the whole length: 440 to 880 Hz over
    // 0.1 s at 48000 Hz is 4800 steps of 2^(1/4800). It needs a start frequency above zero.
    const double glide = tone.end_frequency > 0.0f && tone.env.length > 0.0f
                             ? std::exp(std::log(tone.end_frequency / tone.frequency) /
                                        (static_cast<double>(tone.env.length) * rate_))
                             : 1.0;
    EnvelopeWalk env(tone.env, rate_);
    double frequency = tone.frequency;
    double phase = 0.0;
    for (int i = begin; i < end; ++i) {
        double wobble = 1.0;
        if (tone.vibrato_hz > 0.0f) {
            const double t = static_cast<double>(i - begin) / rate_;
            wobble += tone.vibrato_depth * std::sin(kTwoPi * tone.vibrato_hz * t);
        }
        // Summing the phase step by step keeps the wave continuous while the frequency changes.
        phase += kTwoPi * frequency * wobble / rate_;
        frequency *= glide;
        // The overtones by the recurrence sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x).
        const double twice_cos = 2.0 * std::cos(phase);
        // sin(0x) = 0 and sin(x) start the recurrence, so no overtone needs a sine call of its
        // own.
        double below = 0.0;
        double here = std::sin(phase);
        double sum = 0.0;
        for (const float level : tone.harmonics) {
            sum += level * here;
            const double above = twice_cos * here - below;
            below = here;
            here = above;
        }
        samples_[static_cast<std::size_t>(i)] += env.next() * static_cast<float>(sum);
    }
    return *this;
}

ClipBuilder& ClipBuilder::add(const Noise& noise) {
    // Xorshift never leaves zero, so a zero seed becomes 1.
    std::uint32_t state = noise.seed != 0 ? noise.seed : 1;
    float low = 0.0f;
    EnvelopeWalk env(noise.env, rate_);
    const int end = end_sample(noise.env);
    for (int i = first_sample(noise.env); i < end; ++i) {
        state ^= state << 13;  // xorshift32: cheap, seeded, the same everywhere
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        // With smoothing 0.9, low moves a tenth of the way to each new white sample.
        low += (1.0f - noise.smoothing) * (white - low);
        const float value = noise.high_pass ? white - low : low;
        samples_[static_cast<std::size_t>(i)] += env.next() * value;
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
    // Counted from the end: i = 0 silences the very last sample, and the gain climbs toward 1
    // going back about 240 samples at 48000 Hz.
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
