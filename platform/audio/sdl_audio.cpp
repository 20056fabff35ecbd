#include "platform/audio/sdl_audio.hpp"

#include <SDL2/SDL.h>

#include <utility>

#include "platform/audio/sdl_subsystem.hpp"

namespace mb {
namespace {

constexpr int kPreferredRate = 48000;
constexpr Uint16 kBufferFrames = 512;  // about 11 ms at 48 kHz

}  // namespace

SdlAudio::~SdlAudio() {
    opener_.wait();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_up_) quit_sdl_subsystem(SDL_INIT_AUDIO);
}

void SdlAudio::load(SoundMaker make) {
    if (state() != State::closed) return;
    state_.store(State::opening, std::memory_order_release);
    opener_.start([this, make = std::move(make)] { open_device(make); });
}

void SdlAudio::open_device(const SoundMaker& make) {
    subsystem_up_ = init_sdl_subsystem(SDL_INIT_AUDIO);
    if (subsystem_up_) {
        SDL_AudioSpec wanted{};
        wanted.freq = kPreferredRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = kBufferFrames;
        wanted.callback = &SdlAudio::fill;
        wanted.userdata = this;
        SDL_AudioSpec got{};
        // The device's own rate is taken as it is; SDL converts the format and channels.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ != 0 && got.freq > 0) {
            mixer_ =
                std::make_unique<Mixer>(got.freq, make ? make(got.freq) : std::vector<AudioClip>{});
            state_.store(State::open, std::memory_order_release);
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
    }
    state_.store(State::failed, std::memory_order_release);
}

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->mixer_->set_silenced(audio->silenced_.load(std::memory_order_relaxed));
    audio->mixer_->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SdlAudio::play(const SoundRequest& request) {
    if (state() == State::open) mixer_->post(request);
}

void SdlAudio::set_silenced(bool silenced) {
    silenced_.store(silenced, std::memory_order_relaxed);  // the callback passes it on
}

}  // namespace mb
