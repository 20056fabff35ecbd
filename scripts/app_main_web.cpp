// The game in a browser page: the web platform, Main, and the loop handed to the browser.
// marbleton_state() tells the page (and the browser tests) where the game stands.

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/io/json_file.hpp"
#include "platform/ui/controls.hpp"
#include "platform/web/web_platform.hpp"
#include "scripts/main.hpp"

namespace {

mb::Control* find_shown(mb::Control& control, const std::string& label) {
    if (!control.is_visible_in_tree() || control.is_queued_for_deletion()) return nullptr;
    const auto* button = dynamic_cast<const mb::Button*>(&control);
    const auto* input = dynamic_cast<const mb::LineEdit*>(&control);
    if (control.name == label || (button && button->text == label) ||
        (input && input->placeholder == label)) {
        return &control;
    }
    for (const auto& child : control.children())
        if (mb::Control* found = find_shown(*child, label)) return found;
    return nullptr;
}

// Both live for as long as the page: the browser runs the frames after main() has returned.
std::unique_ptr<mb::Platform> platform;
std::unique_ptr<marbleton::Main> game;

// The part of a control's rectangle that its clipping ancestors (scroll areas) leave in view.
mb::Rect in_view(const mb::Control& control) {
    mb::Rect view = control.get_global_rect();
    for (const mb::Control* up = control.parent(); up; up = up->parent()) {
        if (!up->clip_contents) continue;
        const mb::Rect& clip = up->get_global_rect();
        const glm::vec2 start = glm::max(view.position, clip.position);
        const glm::vec2 end = glm::min(view.end(), clip.end());
        view = {start, glm::max(end - start, glm::vec2(0.0f))};
    }
    return view;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* marbleton_state() {
    static std::string text;
    mb::Json state = mb::Json::object();
    if (game) {
        mb::UiTree& ui = platform->ui();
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
        // What the focused input holds; of a masked one only how much, never the text.
        if (const auto* input = dynamic_cast<const mb::LineEdit*>(ui.focused())) {
            state["focused_masked"] = input->secret;
            state["focused_text"] = input->secret ? std::string() : input->text();
            state["focused_length"] = input->text().size();
        }
        state["viewport"] = {platform->viewport_size().x, platform->viewport_size().y};
        state["density"] = platform->backend().pixel_density();
    }
    text = state.dump();
    return text.c_str();
}

// The rectangle (drawable pixels) of the shown control with that name, button text or input
// placeholder, and the part of it in view; "null" when none shows.
extern "C" EMSCRIPTEN_KEEPALIVE const char* marbleton_control_rect(const char* label) {
    static std::string text;
    const mb::Control* found = platform ? find_shown(platform->ui().root(), label) : nullptr;
    mb::Json rect = nullptr;
    if (found) {
        const mb::Rect& r = found->get_global_rect();
        const mb::Rect v = in_view(*found);
        rect = {
            {"x", r.position.x},
            {"y", r.position.y},
            {"w", r.size.x},
            {"h", r.size.y},
            {"view", {{"x", v.position.x}, {"y", v.position.y}, {"w", v.size.x}, {"h", v.size.y}}}};
    }
    text = rect.dump();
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
