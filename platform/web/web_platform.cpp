#include "platform/web/web_platform.hpp"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include "platform/app/sdl_backend.hpp"
#include "platform/audio/sdl_audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/io/files.hpp"
#include "platform/web/web_backend.hpp"

namespace mb {
namespace {

struct BrowserLoop {
    Platform* platform = nullptr;
    double last = 0.0;
    bool first_frame_told = false;
};

void browser_frame(void* data) {
    auto& loop = *static_cast<BrowserLoop*>(data);
    const double now = loop.platform->backend().seconds_now();
    const double started_ms = emscripten_get_now();
    loop.platform->step_frame(static_cast<float>(now - loop.last));
    loop.last = now;
    // The frame's own time in the module (the browser's drawing of it comes after), summed for
    // the page's figures.
    EM_ASM({ Module.marbletonFrameMs = (Module.marbletonFrameMs || 0) + $0; },
           emscripten_get_now() - started_ms);
    if (!loop.first_frame_told) {
        loop.first_frame_told = true;
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

}  // namespace

std::unique_ptr<Platform> create_web_platform() {
    // Keys only while the canvas has the focus: the keyboard element forwards its own.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The page's stylesheet sizes the canvas; SDL follows it (a resizable window whose CSS size
    // differs from its pixel size), at the device's pixel ratio.
    auto window =
        std::make_unique<SdlBackend>(GlWindowOptions{{390, 844}, "Marbleton", false, false});
    auto platform = std::make_unique<Platform>(
        std::make_unique<WebBackend>(std::move(window)), std::make_unique<SystemClock>(),
        FileRoots{kWebResourceDir, user_data_folder("Quillory", "Marbleton").string()},
        Platform::default_font_path());
    platform->set_audio(std::make_unique<SdlAudio>());
    platform->set_haptics(make_device_haptics());
    return platform;
}

void run_in_browser(Platform& platform) {
    static BrowserLoop loop;
    loop.platform = &platform;
    loop.last = platform.backend().seconds_now();
    // 0 frames per second: paced by requestAnimationFrame. No simulated infinite loop: main
    // returns and the page keeps running.
    emscripten_set_main_loop_arg(browser_frame, &loop, 0, 0);
}

}  // namespace mb
