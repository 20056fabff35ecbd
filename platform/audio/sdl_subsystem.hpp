#pragma once
// SDL's subsystems (audio, haptics) started and stopped one at a time: the devices open on
// threads of their own, and SDL's start-up bookkeeping is not meant for two threads at once.

#include <cstdint>

namespace mb {

bool init_sdl_subsystem(std::uint32_t flags);
void quit_sdl_subsystem(std::uint32_t flags);

}  // namespace mb
