#include "platform/app/sdl_backend.hpp"

#include <SDL2/SDL.h>

#include <stdexcept>
#include <string>

namespace mb {
namespace {

Key translate_key(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE: return Key::backspace;
        case SDLK_DELETE: return Key::del;
        case SDLK_LEFT: return Key::left;
        case SDLK_RIGHT: return Key::right;
        case SDLK_HOME: return Key::home;
        case SDLK_END: return Key::end;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::enter;
        case SDLK_ESCAPE: return Key::escape;
        case SDLK_TAB: return Key::tab;
        default: return Key::unknown;
    }
}

MouseButton translate_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::left;
        case SDL_BUTTON_MIDDLE: return MouseButton::middle;
        case SDL_BUTTON_RIGHT: return MouseButton::right;
        default: return MouseButton::other;
    }
}

}  // namespace

SdlBackend::SdlBackend(const WindowOptions& options) {
    if (options.hidden) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("SDL window: " + error);
    }
    gl_context_ = SDL_GL_CreateContext(window_);
    if (!gl_context_) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("GLES 3.0 context: " + error);
    }
    SDL_GL_MakeCurrent(window_, gl_context_);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    renderer_ = std::make_unique<Renderer>();
}

SdlBackend::~SdlBackend() {
    renderer_.reset();  // its GL objects go while the context is current
    if (gl_context_) SDL_GL_DeleteContext(gl_context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 SdlBackend::viewport_size() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

float SdlBackend::pixel_density() const {
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return ww > 0 ? static_cast<float>(viewport_size().x) / static_cast<float>(ww) : 1.0f;
}

glm::vec2 SdlBackend::to_drawable(float window_x, float window_y) const {
    float density = pixel_density();
    return {window_x * density, window_y * density};
}

bool SdlBackend::poll_events(std::vector<InputEvent>& out) {
    bool running = true;
    SDL_Event e;
    glm::vec2 size = viewport_size();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
                out.emplace_back(TouchEvent{static_cast<std::int64_t>(e.tfinger.fingerId),
                                            {e.tfinger.x * size.x, e.tfinger.y * size.y},
                                            e.type == SDL_FINGERDOWN});
                break;
            case SDL_FINGERMOTION:
                out.emplace_back(TouchDragEvent{static_cast<std::int64_t>(e.tfinger.fingerId),
                                                {e.tfinger.x * size.x, e.tfinger.y * size.y},
                                                {e.tfinger.dx * size.x, e.tfinger.dy * size.y}});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MouseButtonEvent m;
                m.button = translate_button(e.button.button);
                m.position = to_drawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                m.pressed = e.type == SDL_MOUSEBUTTONDOWN;
                m.emulated_from_touch = e.button.which == SDL_TOUCH_MOUSEID;
                if (m.button == MouseButton::left && !m.emulated_from_touch) left_held_ = m.pressed;
                out.emplace_back(m);
                break;
            }
            case SDL_MOUSEMOTION: {
                MouseMotionEvent m;
                m.position = to_drawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                m.relative = to_drawable(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
                m.left_held = (e.motion.state & SDL_BUTTON_LMASK) != 0;
                m.emulated_from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
                out.emplace_back(m);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx = 0;
                int my = 0;
                SDL_GetMouseState(&mx, &my);
                out.emplace_back(MouseWheelEvent{to_drawable(static_cast<float>(mx), static_cast<float>(my)),
                                                 {e.wheel.preciseX, e.wheel.preciseY}});
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyEvent k;
                k.pressed = e.type == SDL_KEYDOWN;
                bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                if (ctrl && e.key.keysym.sym == SDLK_v) {
                    k.key = Key::paste;
                    if (char* clip = SDL_GetClipboardText()) {
                        k.text = clip;
                        SDL_free(clip);
                    }
                } else {
                    k.key = translate_key(e.key.keysym.sym);
                }
                if (k.key != Key::unknown) out.emplace_back(k);
                break;
            }
            case SDL_TEXTINPUT: out.emplace_back(TextInputEvent{e.text.text}); break;
            default: break;
        }
    }
    return running;
}

std::optional<Image> SdlBackend::present(const Scene& scene, const DrawList& ui, bool capture) {
    renderer_->render(scene, ui, viewport_size());
    std::optional<Image> frame;
    if (capture) frame = renderer_->capture();
    SDL_GL_SwapWindow(window_);
    return frame;
}

const RenderStats* SdlBackend::render_stats() const { return &renderer_->stats(); }

void SdlBackend::set_text_input(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

double SdlBackend::seconds_now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace mb
