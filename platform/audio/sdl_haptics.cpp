/*
 * Finds a device that can rumble on an opener thread and plays pulses on it. prepare leaves closed
 * once, so only one search is started; open_device fills device_ and then publishes ready or none,
 * and pulse reads device_ only after seeing ready.
 */
#include "platform/audio/sdl_haptics.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/audio/sdl_subsystem.hpp"

namespace mb {

SdlHaptics::~SdlHaptics() {
    // The search may still be writing device_ and subsystem_up_.
    opener_.wait();
    if (device_) SDL_HapticClose(device_);
    if (subsystem_up_) quit_sdl_subsystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::prepare() {
    if (state() != State::closed) return;
    state_.store(State::looking, std::memory_order_release);
    opener_.start([this] { open_device(); });
}

void SdlHaptics::open_device() {
    subsystem_up_ = init_sdl_subsystem(SDL_INIT_HAPTIC);
    for (int i = 0; subsystem_up_ && i < SDL_NumHaptics() && !device_; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        // SDL needs rumble initialised before SDL_HapticRumblePlay; a device that fails either
        // step is closed and the search goes on.
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            device_ = haptic;
        } else {
            SDL_HapticClose(haptic);
        }
    }
    state_.store(device_ ? State::ready : State::none, std::memory_order_release);
}

std::unique_ptr<Haptics> make_device_haptics() {
    return std::make_unique<SdlHaptics>();
}

void SdlHaptics::pulse(float strength, std::uint32_t milliseconds) {
    if (state() != State::ready) return;
    SDL_HapticRumblePlay(device_, std::clamp(strength, 0.0f, 1.0f), milliseconds);
}

}  // namespace mb
