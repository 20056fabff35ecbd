// What sound costs: making the game's clips (once, off the main thread, when the device opens),
// the audio callback mixing a buffer with every voice busy, and a request's way to the callback.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/mixer.hpp"
#include "ui/game_sounds.hpp"

namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 512;  // what SdlAudio asks the device for

void BM_MakeGameSounds(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(marbleton::make_game_sounds(kRate));
}
BENCHMARK(BM_MakeGameSounds)->Unit(benchmark::kMillisecond);

// The callback's buffer with all voices sounding at odd pitches (interpolation on every sample).
void BM_MixBufferAllVoices(benchmark::State& state) {
    mb::Mixer mixer(kRate, marbleton::make_game_sounds(kRate));
    std::vector<float> out(kBufferFrames);
    const int reveal = static_cast<int>(marbleton::GameSound::reveal);  // the longest sound
    for (auto _ : state) {
        state.PauseTiming();
        while (mixer.voices_playing() < mb::Mixer::kVoices) {
            for (int i = mixer.voices_playing(); i < mb::Mixer::kVoices; ++i)
                mixer.post({reveal, 1.013f + 0.01f * static_cast<float>(i), 0.5f});
            mixer.mix(out.data(), 1);
        }
        state.ResumeTiming();
        mixer.mix(out.data(), kBufferFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBufferAllVoices)->Unit(benchmark::kMicrosecond);

// A request from a frame to the callback: posted, then taken (and dropped: no clip) by a
// one-sample mix, which keeps the ring from filling.
void BM_PostAndTakeRequest(benchmark::State& state) {
    mb::Mixer mixer(kRate, {});
    float out = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mixer.post({0, 1.0f, 1.0f}));
        mixer.mix(&out, 1);
    }
}
BENCHMARK(BM_PostAndTakeRequest);

}  // namespace

BENCHMARK_MAIN();
