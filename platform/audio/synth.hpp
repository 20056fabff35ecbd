#pragma once
// A small additive synthesiser for short effect sounds: tones (with overtones and a pitch
// glide) and filtered noise, each under an envelope of a quick rise and an exponential fall,
// summed into one clip. finish() scales the clip to a chosen peak and fades its last
// milliseconds, so every sound ends without a click and none can clip on its own.
// Noise is seeded: the same recipe gives the same samples on every machine.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace mb {

struct Envelope {
    float start = 0.0f;     // seconds into the clip
    float length = 0.1f;    // seconds, to the end of the sound
    float attack = 0.003f;  // seconds of linear rise
    float decay = 0.05f;    // seconds for the level to fall to 1/e after the rise; 0 holds it
    float gain = 1.0f;
};

struct Tone {
    Envelope env;
    float frequency = 440.0f;    // Hz at the start
    float end_frequency = 0.0f;  // Hz at the end, glided exponentially; 0 holds the pitch
    // Levels of the fundamental and its multiples 2, 3 and 4.
    std::array<float, 4> harmonics{1.0f, 0.0f, 0.0f, 0.0f};
    float vibrato_hz = 0.0f;     // a slow wobble of the pitch...
    float vibrato_depth = 0.0f;  // ...by this fraction of it
};

struct Noise {
    Envelope env;
    // One-pole filter: 0 passes white noise, towards 1 keeps only the low rumble.
    float smoothing = 0.0f;
    bool high_pass = false;  // keep what the filter takes out instead (a bright tick)
    std::uint32_t seed = 1;
};

class ClipBuilder {
  public:
    ClipBuilder(int sample_rate, float seconds);
    ClipBuilder& add(const Tone& tone);
    ClipBuilder& add(const Noise& noise);
    // Scaled so that its largest sample is peak (a silent clip stays silent), the last 5 ms
    // faded to zero.
    AudioClip finish(float peak);

  private:
    class EnvelopeWalk;
    int first_sample(const Envelope& env) const;
    int end_sample(const Envelope& env) const;

    int rate_;
    std::vector<float> samples_;
};

// The highest absolute sample of a clip.
float peak_of(const AudioClip& clip);

}  // namespace mb
