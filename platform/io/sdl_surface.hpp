#pragma once
// Owning pointer for SDL surfaces, shared by the picture decoder and the PNG writer.

#include <SDL.h>

#include <memory>

namespace mb {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace mb
