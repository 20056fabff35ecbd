// The game in a browser page: the web platform, Main, and the loop handed to the browser.
// marbleton_state() tells the page (and the browser tests) where the game stands.

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/io/json_file.hpp"
#include "platform/web/web_platform.hpp"
#include "scripts/main.hpp"

namespace {

// Both live for as long as the page: the browser runs the frames after main() has returned.
std::unique_ptr<mb::Platform> platform;
std::unique_ptr<marbleton::Main> game;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* marbleton_state() {
    static std::string text;
    mb::Json state = mb::Json::object();
    if (game) {
        const mb::UiTree& ui = platform->ui();
        state["frames"] = platform->frame_count();
        state["level"] = game->current_level;
        state["highest_level"] = game->highest_level;
        state["placed"] = game->_placed_count();
        state["level_completed"] = game->level_completed;
        state["build_zoom"] = game->build_zoom;
        state["signed_in"] = !game->ql_token.empty();
        state["email"] = game->ql_email;
        state["status"] = game->ql_last_status;
        state["busy"] = !game->ql_pending_request.empty();
        state["text_focus"] = ui.focused() != nullptr;
        state["viewport"] = {platform->viewport_size().x, platform->viewport_size().y};
    }
    text = state.dump();
    return text.c_str();
}

int main() {
    try {
        platform = mb::create_web_platform();
        game = std::make_unique<marbleton::Main>(*platform);
        marbleton::Main& main_ = *game;
        platform->start({[&main_] { main_.on_start(); }, [&main_](float dt) { main_.on_frame(dt); },
                         [&main_](const mb::InputEvent& e) { main_.on_input(e); }});
        mb::run_in_browser(*platform);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Marbleton cannot start: %s\n", error.what());
        EM_ASM(
            {
                if (Module.onStartFailed) Module.onStartFailed(UTF8ToString($0));
            },
            error.what());
        return 1;
    }
    return 0;
}
