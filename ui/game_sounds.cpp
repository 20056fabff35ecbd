// The recipes of the game's sounds. Pitched sounds sit on one pentatonic scale around D5, so
// that whatever plays together (a snap, a chime, the stars) never clashes. Peaks stay well
// under full scale: the mixer's limiter only has to bend the rare pile-up of a cascade.

#include "ui/game_sounds.hpp"

#include <initializer_list>

#include "platform/audio/synth.hpp"

namespace marbleton {
namespace {

using mb::ClipBuilder;
using mb::Envelope;
using mb::Noise;
using mb::Tone;

// A struck bell: fundamental, a softer octave and a faint twelfth.
Tone bell(float start, float length, float frequency, float decay, float gain = 1.0f) {
    return Tone{.env = {start, length, 0.004f, decay, gain},
                .frequency = frequency,
                .harmonics = {1.0f, 0.35f, 0.12f, 0.0f}};
}

// Tones struck together (or at their own start times) into one clip.
mb::AudioClip chord(int rate, float seconds, std::initializer_list<Tone> tones, float peak) {
    ClipBuilder clip(rate, seconds);
    for (const Tone& tone : tones) clip.add(tone);
    return clip.finish(peak);
}

// A tiny tick of bright noise, the mouse-button feel of a press.
mb::AudioClip click(int rate) {
    return ClipBuilder(rate, 0.04f)
        .add(Tone{.env = {0.0f, 0.035f, 0.001f, 0.008f, 0.7f},
                  .frequency = 1760.0f,
                  .end_frequency = 1320.0f})
        .add(Noise{Envelope{0.0f, 0.012f, 0.0005f, 0.003f, 0.5f}, 0.3f, true, 11})
        .finish(0.35f);
}

// Two plastic bricks meeting: a short knock that drops in pitch, over a click of noise.
mb::AudioClip snap(int rate) {
    return ClipBuilder(rate, 0.12f)
        .add(Tone{.env = {0.0f, 0.11f, 0.001f, 0.028f, 1.0f},
                  .frequency = 640.0f,
                  .end_frequency = 420.0f,
                  .harmonics = {1.0f, 0.0f, 0.25f, 0.0f}})
        .add(Noise{Envelope{0.0f, 0.03f, 0.0005f, 0.006f, 0.8f}, 0.55f, true, 7})
        .finish(0.6f);
}

// The combo's ping on top of the snap; its pitch rises with the combo.
mb::AudioClip combo(int rate) {
    return chord(rate, 0.22f, {bell(0.0f, 0.22f, 587.33f, 0.07f)}, 0.4f);
}

// A cascade's sparkle: a high bell with a shimmer of its fifth.
mb::AudioClip cascade(int rate) {
    return chord(rate, 0.2f,
                 {bell(0.0f, 0.2f, 1174.66f, 0.05f), bell(0.012f, 0.18f, 1760.0f, 0.04f, 0.4f)},
                 0.4f);
}

// A dull, falling buzz: two detuned low tones rich in overtones.
mb::AudioClip wrong(int rate) {
    const Tone low{.env = {0.0f, 0.3f, 0.008f, 0.12f, 1.0f},
                   .frequency = 164.8f,
                   .end_frequency = 130.8f,
                   .harmonics = {1.0f, 0.5f, 0.33f, 0.25f}};
    Tone beat = low;
    beat.frequency *= 1.03f;
    beat.end_frequency *= 1.03f;
    return chord(rate, 0.32f, {low, beat}, 0.5f);
}

// A finished step: two rising chime notes.
mb::AudioClip step(int rate) {
    return chord(rate, 0.5f, {bell(0.0f, 0.3f, 659.26f, 0.12f), bell(0.09f, 0.41f, 987.77f, 0.15f)},
                 0.45f);
}

// The finished build: a rising arpeggio that rings out on its top note.
mb::AudioClip complete(int rate) {
    return chord(rate, 1.2f,
                 {bell(0.0f, 0.4f, 587.33f, 0.14f, 0.8f), bell(0.11f, 0.4f, 739.99f, 0.14f, 0.8f),
                  bell(0.22f, 0.4f, 880.0f, 0.14f, 0.8f), bell(0.33f, 0.87f, 1174.66f, 0.35f),
                  bell(0.33f, 0.87f, 587.33f, 0.4f, 0.35f)},
                 0.55f);
}

// One star: a bright ding, played once per star at rising pitch.
mb::AudioClip star(int rate) {
    return chord(rate, 0.45f,
                 {bell(0.0f, 0.45f, 1174.66f, 0.12f), bell(0.0f, 0.3f, 1760.0f, 0.05f, 0.25f)},
                 0.4f);
}

// The picture fading in: a soft swell of airy noise under a slowly rising, wavering tone.
mb::AudioClip reveal(int rate) {
    return ClipBuilder(rate, 1.4f)
        .add(Tone{.env = {0.0f, 1.4f, 0.6f, 0.5f, 1.0f},
                  .frequency = 440.0f,
                  .end_frequency = 659.26f,
                  .harmonics = {1.0f, 0.2f, 0.0f, 0.0f},
                  .vibrato_hz = 5.0f,
                  .vibrato_depth = 0.006f})
        .add(Noise{Envelope{0.0f, 1.4f, 0.7f, 0.45f, 0.5f}, 0.9f, false, 23})
        .finish(0.3f);
}

}  // namespace

std::vector<mb::AudioClip> make_game_sounds(int sample_rate) {
    return {click(sample_rate),    snap(sample_rate),  combo(sample_rate),
            cascade(sample_rate),  wrong(sample_rate), step(sample_rate),
            complete(sample_rate), star(sample_rate),  reveal(sample_rate)};
}

const char* game_sound_name(GameSound sound) {
    static const char* const names[GAME_SOUND_COUNT] = {
        "click", "snap", "combo", "cascade", "wrong", "step", "complete", "star", "reveal"};
    const auto index = static_cast<int>(sound);
    return index >= 0 && index < GAME_SOUND_COUNT ? names[index] : "unknown";
}

}  // namespace marbleton
