/*
 * Passes SDL's subsystem starts and stops through one mutex; SDL counts starts, so each successful
 * one needs its own stop.
 */
#include "platform/audio/sdl_subsystem.hpp"

#include <SDL2/SDL.h>

#include <mutex>

namespace mb {
namespace {

std::mutex& subsystem_lock() {
    // Built on first use, which C++ makes thread-safe.
    static std::mutex lock;
    return lock;
}

}  // namespace

bool init_sdl_subsystem(std::uint32_t flags) {
    const std::lock_guard guard(subsystem_lock());
    return SDL_InitSubSystem(flags) == 0;
}

void quit_sdl_subsystem(std::uint32_t flags) {
    const std::lock_guard guard(subsystem_lock());
    SDL_QuitSubSystem(flags);
}

}  // namespace mb
