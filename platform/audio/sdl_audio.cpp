/*
 * Plays requests through an SDL device that is held only while sounds are wanted. play posts
 * straight to the mixer when the device is open; otherwise it queues the request and, from closed,
 * starts open_device, which hands the queue over. poll later starts close_device, which reopens if
 * requests arrived meanwhile. state_ decides which thread may touch the mixer and device, and
 * waiting_lock_ guards the queue and the state changes that depend on it.
 */
#include "platform/audio/sdl_audio.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "platform/audio/sdl_subsystem.hpp"

namespace mb {
namespace {

constexpr int kPreferredRate = 48000;
constexpr Uint16 kBufferFrames = 512;       // about 11 ms at 48 kHz
constexpr double kLookAgainSeconds = 0.25;  // while the last sounds still ring

}  // namespace

SdlAudio::SdlAudio(double quiet_seconds_before_closing)
    : quiet_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(quiet_seconds_before_closing))) {}

SdlAudio::~SdlAudio() {
    // An opening or closing still running writes device_ and subsystem_up_, so it must end before
    // they are read.
    opener_.wait();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_up_) quit_sdl_subsystem(SDL_INIT_AUDIO);
}

void SdlAudio::load(SoundMaker make) {
    if (state() != State::unloaded) return;
    make_ = std::move(make);
    state_.store(State::closed, std::memory_order_release);
}

void SdlAudio::play(const SoundRequest& request) {
    const State now_in = state();
    if (now_in == State::unloaded || now_in == State::failed) return;
    const auto delay = std::chrono::duration<double>(std::max(0.0f, request.delay_seconds));
    // The latest start wins: a sound asked for now with no delay does not pull back one due in 5
    // seconds.
    quiet_from_ =
        std::max(quiet_from_, Clock::now() + std::chrono::duration_cast<Clock::duration>(delay));
    // No lock is needed: only poll moves the state away from open, and it belongs to the same
    // thread.
    if (now_in == State::open) {
        post(request);
        return;
    }
    bool open_now = false;
    {
        const std::lock_guard guard(waiting_lock_);
        // Read again under the lock, since the opener may have reached open or failed since the
        // first look.
        switch (state()) {
            case State::open:
                post(request);
                return;  // opened meanwhile
            case State::failed:
                return;
            case State::closed:
                state_.store(State::opening, std::memory_order_release);
                open_now = true;
                break;
            default:
                break;  // an opening or closing thread takes them
        }
        if (waiting_.size() < kMostWaiting) waiting_.push_back(request);
    }
    if (open_now) opener_.start([this] { open_device(); });
}

void SdlAudio::post(const SoundRequest& request) {
    if (mixer_->post(request)) ++posted_;
}

void SdlAudio::open_device() {
    if (!subsystem_up_) subsystem_up_ = init_sdl_subsystem(SDL_INIT_AUDIO);
    if (subsystem_up_) {
        SDL_AudioSpec wanted{};
        // Asking for the old rate again gives a chance to keep the mixer and its clips.
        wanted.freq = mixer_ ? mixer_->sample_rate() : kPreferredRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = kBufferFrames;
        wanted.callback = &SdlAudio::fill;
        wanted.userdata = this;
        SDL_AudioSpec got{};
        // The device's own rate is taken as it is; SDL converts the format and channels.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ != 0 && got.freq > 0) {
            if (!mixer_ || mixer_->sample_rate() != got.freq) {
                mixer_ = std::make_unique<Mixer>(
                    got.freq, make_ ? make_(got.freq) : std::vector<AudioClip>{});
            }
            {
                // Posting the queue and turning open under one lock keeps a single producer on the
                // mixer's ring: play posts only once it sees open.
                const std::lock_guard guard(waiting_lock_);
                for (const SoundRequest& request : waiting_) post(request);
                waiting_.clear();
                times_opened_.fetch_add(1, std::memory_order_release);
                state_.store(State::open, std::memory_order_release);
            }
            // SDL opens devices paused, so fill cannot run before mixer_ is set.
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
    }
    const std::lock_guard guard(waiting_lock_);
    waiting_.clear();
    state_.store(State::failed, std::memory_order_release);
}

// Closing the device ends its thread; quitting the subsystem lets the sound server go too.
// Sounds asked for while it closed open it again at once.
void SdlAudio::close_device() {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    quit_sdl_subsystem(SDL_INIT_AUDIO);
    subsystem_up_ = false;
    {
        const std::lock_guard guard(waiting_lock_);
        // Checked and changed under the lock play uses: a new sound is either found here, or finds
        // closed and starts an opening itself.
        if (waiting_.empty()) {
            state_.store(State::closed, std::memory_order_release);
            return;
        }
        state_.store(State::opening, std::memory_order_release);
    }
    open_device();
}

double SdlAudio::poll() {
    if (state() != State::open) return -1.0;
    const auto now = Clock::now();
    if (now < quiet_from_ + quiet_) {
        return std::chrono::duration<double>(quiet_from_ + quiet_ - now).count();
    }
    // The quiet time counts from a sound's start, not its end, so a long clip may still ring.
    // Taken is read before playing because the mixer publishes them in the opposite order.
    if (mixer_->requests_taken() < posted_ || mixer_->voices_playing() > 0)
        return kLookAgainSeconds;
    state_.store(State::closing, std::memory_order_release);
    opener_.start([this] { close_device(); });
    return -1.0;
}

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->mixer_->set_silenced(audio->silenced_.load(std::memory_order_relaxed));
    audio->mixer_->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SdlAudio::set_silenced(bool silenced) {
    silenced_.store(silenced, std::memory_order_relaxed);  // the callback passes it on
}

}  // namespace mb
