// The game's executable: opens the window and runs Main until the window closes.

#include <SDL2/SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "scripts/main.hpp"

namespace {

// Shipped content sits beside the executable once installed, in the source tree while developing.
std::string resource_dir() {
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path path(base);
        SDL_free(base);
        if (std::filesystem::exists(path / "image_packs")) return path.string();
    }
    return MARBLETON_RESOURCE_DIR;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
    try {
        auto platform = mb::Platform::create_desktop(resource_dir());
        marbleton::Main game(*platform);
        platform->start({[&] { game.on_start(); }, [&](float dt) { game.on_frame(dt); },
                         [&](const mb::InputEvent& e) { game.on_input(e); }});
        return platform->run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Marbleton cannot start: %s\n", error.what());
        return 1;
    }
}
