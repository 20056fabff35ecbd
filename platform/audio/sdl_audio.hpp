#pragma once
// The game's sounds through SDL's audio device, mixed by a callback of ours (mixer.hpp): one
// clip plays at any pitch, which SDL_mixer's channels cannot do, and no library beyond SDL is
// linked. The same code serves SDL's web build, where the browser's audio runs the callback.
//
// load() opens the device off the main thread, at the device's own rate (so clips are made
// for it and never resampled but for their pitch), then makes the clips there too. The main
// thread only posts requests. With no device to be had (no sound server, no driver) the output
// stays silent for good.

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <memory>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/device_opener.hpp"
#include "platform/audio/mixer.hpp"

namespace mb {

class SdlAudio final : public AudioOutput {
  public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void load(SoundMaker make) override;
    void play(const SoundRequest& request) override;
    void set_silenced(bool silenced) override;

    enum class State { closed, opening, open, failed };
    State state() const { return state_.load(std::memory_order_acquire); }
    // The mixer once the device is open, else null (tests watch it mix).
    const Mixer* mixer() const { return state() == State::open ? mixer_.get() : nullptr; }

  private:
    void open_device(const SoundMaker& make);
    static void fill(void* self, Uint8* stream, int bytes);

    std::unique_ptr<Mixer> mixer_;  // set before the state turns open, then never changed
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_up_ = false;
    std::atomic<bool> silenced_{false};
    std::atomic<State> state_{State::closed};
    DeviceOpener opener_;
};

}  // namespace mb
