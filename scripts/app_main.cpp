// The game's executable: opens the window and runs Main until the window closes.

#include <SDL2/SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "scripts/main.hpp"

namespace {

// Shipped content sits below the executable's prefix once installed (MARBLETON_INSTALL_RESOURCES,
// relative to the binary's folder), and a build tree links the source's packs beside the binary.
std::string resource_dir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    const std::filesystem::path folder(base);
    SDL_free(base);
    const std::filesystem::path installed =
        (folder / MARBLETON_INSTALL_RESOURCES).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::exists(installed / "image_packs", ec) &&
        std::filesystem::exists(folder / "image_packs", ec)) {
        return folder.string();
    }
    return installed.string();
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
