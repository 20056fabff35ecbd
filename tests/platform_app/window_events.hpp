#pragma once
// A window event as the window system would send it, for tests on the real SDL backend.

#include <SDL2/SDL.h>

namespace mb::testing {

inline void push_window_event(SDL_Window* window, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

}  // namespace mb::testing
