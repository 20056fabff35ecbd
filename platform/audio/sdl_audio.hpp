#pragma once
// The game's sounds through SDL's audio device, mixed by a callback of ours (mixer.hpp): one
// clip plays at any pitch, which SDL_mixer's channels cannot do, and no library beyond SDL is
// linked. The same code serves SDL's web build, where the browser's audio runs the callback.
//
// An open device costs a thread waking every buffer and a sound server's attention even when
// it plays nothing, so the device opens on the first sound and closes once it has been quiet
// for a while (poll). Opening and closing run off the main thread; sounds asked for meanwhile
// wait and play as soon as the device is open. The clips are made at the device's own rate
// (so they are never resampled but for their pitch) the first time it opens, and again only
// if it comes back at another rate. With no device to be had (no sound server, no driver)
// the output stays silent for good.

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/device_opener.hpp"
#include "platform/audio/mixer.hpp"

namespace mb {

class SdlAudio final : public AudioOutput {
  public:
    static constexpr double kQuietSecondsBeforeClosing = 3.0;

    explicit SdlAudio(double quiet_seconds_before_closing = kQuietSecondsBeforeClosing);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void load(SoundMaker make) override;
    void play(const SoundRequest& request) override;
    void set_silenced(bool silenced) override;
    double poll() override;

    // unloaded: no sounds given yet; closed: sounds given, no device (none asked for lately).
    enum class State { unloaded, closed, opening, open, closing, failed };
    State state() const { return state_.load(std::memory_order_acquire); }
    // The mixer once the device is open, else null (tests watch it mix).
    const Mixer* mixer() const { return state() == State::open ? mixer_.get() : nullptr; }
    int times_opened() const { return times_opened_.load(std::memory_order_acquire); }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMostWaiting = 32;

    void open_device();
    void close_device();
    void post(const SoundRequest& request);
    static void fill(void* self, Uint8* stream, int bytes);

    const Clock::duration quiet_;
    SoundMaker make_;
    // Touched by the opening thread only while the state is opening or closing.
    std::unique_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_up_ = false;
    // Sounds asked for while no device is open; the opening thread posts them.
    std::mutex waiting_lock_;
    std::vector<SoundRequest> waiting_;
    std::uint64_t posted_ = 0;  // to the mixer, by whichever thread the state lets post
    Clock::time_point
        quiet_from_{};  // main thread: when the last sound asked for ends at the earliest
    std::atomic<bool> silenced_{false};
    std::atomic<State> state_{State::unloaded};
    std::atomic<int> times_opened_{0};
    DeviceOpener opener_;
};

}  // namespace mb
