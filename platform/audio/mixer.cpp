/*
 * Renders one block per mix call: the buffer is cleared, waiting requests become voices, each busy
 * voice adds its interpolated clip to the sum, and the limiter bends the result. A voice keeps its
 * position, speed and remaining delay between blocks, so a sound can run across many calls. The
 * playing, taken and frame counts are published last, for other threads to read.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mb {
namespace {

constexpr float kKnee = 0.75f;

}  // namespace

Mixer::Mixer(int sample_rate, std::vector<AudioClip> clips)
    : rate_(sample_rate), clips_(std::move(clips)), voices_(kVoices) {}

float Mixer::soft_limit(float x) {
    const float size = std::fabs(x);
    if (size <= kKnee) return x;
    // The curve leaves the knee with slope 1, so the two parts join smoothly: an input of 1.0
    // gives 0.75 + 0.25 * tanh(1), about 0.94.
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((size - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, x);
}

std::uint64_t Mixer::take_requests() {
    std::uint64_t taken = 0;
    while (const auto request = requests_.pop()) {
        ++taken;
        if (request->sound < 0 || request->sound >= static_cast<int>(clips_.size())) continue;
        const AudioClip& clip = clips_[static_cast<std::size_t>(request->sound)];
        // Written as negated comparisons so that NaN is dropped too; refusing empty clips here
        // lets mix take size() - 1 without wrapping.
        if (clip.samples.empty() || !(request->pitch > 0.0f) || !(request->volume > 0.0f)) continue;
        auto free_voice =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.clip; });
        if (free_voice == voices_.end()) continue;
        // The pointer stays valid because clips_ is not changed after construction.
        free_voice->clip = &clip;
        free_voice->position = 0.0;
        free_voice->step = std::min(request->pitch, 8.0f);
        free_voice->gain = std::min(request->volume, 1.0f);
        free_voice->delay = static_cast<std::int64_t>(std::lround(
            std::clamp(request->delay_seconds, 0.0f, 10.0f) * static_cast<float>(rate_)));
        started_.fetch_add(1, std::memory_order_release);
    }
    return taken;
}

void Mixer::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    const std::uint64_t taken = take_requests();
    // Tested after the queue is drained, so sounds asked for during silence are dropped, not saved
    // up for its end.
    if (silenced_.load(std::memory_order_relaxed)) {
        for (Voice& voice : voices_) voice.clip = nullptr;
    }
    int playing = 0;
    for (Voice& voice : voices_) {
        if (!voice.clip) continue;
        const std::vector<float>& samples = voice.clip->samples;
        const double last = static_cast<double>(samples.size() - 1);
        int i = 0;
        if (voice.delay > 0) {
            // With 512 frames a block, a delay of 700 uses up the first block and starts the sound
            // at frame 188 of the next.
            const std::int64_t wait = std::min<std::int64_t>(voice.delay, frames);
            voice.delay -= wait;
            i = static_cast<int>(wait);
        }
        for (; i < frames && voice.position <= last; ++i) {
            const auto at = static_cast<std::size_t>(voice.position);
            const float frac = static_cast<float>(voice.position - static_cast<double>(at));
            // Keeps the read in range when position lands exactly on the last sample.
            const float next = at + 1 < samples.size() ? samples[at + 1] : 0.0f;
            out[i] += voice.gain * (samples[at] + (next - samples[at]) * frac);
            voice.position += voice.step;
        }
        if (voice.position > last) {
            voice.clip = nullptr;
        } else {
            ++playing;
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = soft_limit(out[i]);
    playing_.store(playing, std::memory_order_release);
    // After the voices' count, so whoever sees a request taken sees it playing.
    taken_.fetch_add(taken, std::memory_order_release);
    frames_mixed_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
}

}  // namespace mb
