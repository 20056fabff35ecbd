#pragma once
// What a game hands the sound output: its sounds as mono float samples at the device's rate,
// and requests to play one of them.

#include <functional>
#include <vector>

namespace mb {

// Mono samples in -1..1 at the rate of the output that plays them.
struct AudioClip {
    std::vector<float> samples;
};

// Makes the game's sounds for a sample rate; the index of a clip is its sound's id. Runs once,
// off the main thread, when the output learns its device's rate.
using SoundMaker = std::function<std::vector<AudioClip>(int sample_rate)>;

struct SoundRequest {
    int sound = 0;               // index into what the SoundMaker made
    float pitch = 1.0f;          // playback speed: 2 is an octave up and half as long
    float volume = 1.0f;         // 0..1, times the clip's own level
    float delay_seconds = 0.0f;  // from the moment the output picks the request up
};

}  // namespace mb
