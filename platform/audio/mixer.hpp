#pragma once
// Mixes the game's sounds into one mono stream. The main thread posts requests; the audio
// thread drains them into a fixed set of voices and renders, so the audio thread never waits
// on the game and never allocates. A request past the last free voice is dropped.
//
// Each voice reads its clip at its own speed (linear interpolation), which is how one clip
// sounds at any pitch. The sum goes through a soft limiter that bends peaks above 0.75 toward
// 1 instead of cutting them, so many sounds at once never clip.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/spsc_ring.hpp"

namespace mb {

class Mixer {
  public:
    static constexpr int kVoices = 24;

    Mixer(int sample_rate, std::vector<AudioClip> clips);
    int sample_rate() const { return rate_; }

    // Main thread: false when the request queue is full.
    bool post(const SoundRequest& request) { return requests_.push(request); }
    // Either thread. While silenced the output is zero and sounds under way are dropped.
    void set_silenced(bool silenced) { silenced_.store(silenced, std::memory_order_relaxed); }

    // Audio thread: fills frames samples.
    void mix(float* out, int frames);

    // For tests and tools, from any thread.
    std::uint64_t frames_mixed() const { return frames_mixed_.load(std::memory_order_acquire); }
    int voices_playing() const { return playing_.load(std::memory_order_acquire); }
    std::uint64_t sounds_started() const { return started_.load(std::memory_order_acquire); }
    // Requests taken off the queue, played or dropped: the owner knows none is left waiting.
    std::uint64_t requests_taken() const { return taken_.load(std::memory_order_acquire); }

    // The limiter's curve: the identity up to 0.75, then bending toward (never past) 1.
    static float soft_limit(float x);

  private:
    struct Voice {
        const AudioClip* clip = nullptr;  // null: free
        double position = 0.0;            // in samples of the clip
        double step = 1.0;
        float gain = 0.0f;
        std::int64_t delay = 0;  // output frames before it starts
    };
    std::uint64_t take_requests();

    int rate_;
    std::vector<AudioClip> clips_;
    std::vector<Voice> voices_;
    SpscRing<SoundRequest, 64> requests_;
    std::atomic<bool> silenced_{false};
    std::atomic<std::uint64_t> frames_mixed_{0};
    std::atomic<std::uint64_t> started_{0};
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<int> playing_{0};
};

}  // namespace mb
