/*
 * Connects the frame loop to SDL: it turns window and input events into engine events, shows
 * frames through the renderer and supplies the time. Polling converts positions to drawable pixels
 * on the way out, with fingers passing through the gesture recogniser and keys through the
 * shortcut translation. Window events produce no engine event; they only change the visibility and
 * redraw flags, which later decide whether a frame is presented and whether an unchanged picture
 * is drawn again. Presenting renders, captures if asked, swaps, and then sleeps when the chosen
 * pacing sets a minimum frame time.
 */
#include "platform/app/sdl_backend.hpp"

#include <SDL2/SDL.h>

#include <cmath>
#include <string>
#include <utility>

namespace mb {
namespace {

// How far a lone finger moves before it drags rather than taps, in window points.
constexpr float kTouchSlopPoints = 10.0f;

// Keys not listed become unknown, which poll_events drops, so a plain letter reaches the controls
// only as SDL's text input event.
Key translate_key(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return Key::backspace;
        case SDLK_DELETE:
            return Key::del;
        case SDLK_LEFT:
            return Key::left;
        case SDLK_RIGHT:
            return Key::right;
        case SDLK_HOME:
            return Key::home;
        case SDLK_END:
            return Key::end;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::enter;
        case SDLK_ESCAPE:
            return Key::escape;
        case SDLK_TAB:
            return Key::tab;
        case SDLK_F11:
            return Key::f11;
        default:
            return Key::unknown;
    }
}

// Shortcuts resolve here, so that controls see what the keys mean on this platform.
KeyEvent translate_key_event(const SDL_KeyboardEvent& key) {
    KeyEvent k;
    k.pressed = key.type == SDL_KEYDOWN;
    // Either Ctrl or the GUI key (Command on a Mac) counts, on every platform.
    const bool command = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    k.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    k.alt = (key.keysym.mod & KMOD_ALT) != 0;
    k.repeat = key.repeat != 0;
    const SDL_Keycode code = key.keysym.sym;
    // The combinations are tested before the plain keys: Shift+Delete would otherwise come out as
    // del instead of cut.
    if ((command && code == SDLK_v) || (k.shift && code == SDLK_INSERT)) {
        k.key = Key::paste;
        if (k.pressed) {
            // SDL hands over a copy of the clipboard that the caller must release with SDL_free.
            // It is read on the press alone, so the release event carries no text.
            if (char* clip = SDL_GetClipboardText()) {
                k.text = clip;
                SDL_free(clip);
            }
        }
    } else if ((command && code == SDLK_c) || (command && code == SDLK_INSERT)) {
        k.key = Key::copy;
    } else if ((command && code == SDLK_x) || (k.shift && code == SDLK_DELETE)) {
        k.key = Key::cut;
    } else if (command && code == SDLK_a) {
        k.key = Key::select_all;
    } else {
        k.key = translate_key(code);
    }
    return k;
}

MouseButton translate_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::right;
        default:
            return MouseButton::other;
    }
}

// The display's refresh rate; 0 when unknown.
int refresh_rate_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // A failed display lookup (negative index), a failed mode query and a rate SDL itself does not
    // know all end up as 0.
    return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

FramePacing pacing_for(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const int refresh = refresh_rate_of(window);
    // The callback lets the pacing choice try swap intervals on the real context and learn whether
    // each was accepted, so a GL context must be current when this runs.
    return choose_frame_pacing(
        driver_presents_to_display(driver != nullptr ? driver : ""),
        [](int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }, refresh);
}

}  // namespace

SdlBackend::SdlBackend(const GlWindowOptions& options, const RendererOptions& renderer)
    : window_(options), renderer_(std::make_unique<Renderer>(renderer)) {
    // SDL starts text input with the video system on desktops; the keyboard (on-screen on
    // phones and tablets) is asked for only while a text input has focus.
    SDL_StopTextInput();
    // Without the vsync option pacing_ keeps its default and no swap interval is set here.
    if (options.vsync) pacing_ = pacing_for(window_.window());
    // An unknown rate of 0 must not reach the division; the default frame time then stays. A 50 Hz
    // display gives 0.02 s.
    if (const int hz = refresh_rate_of(window_.window()); hz > 0) frame_seconds_ = 1.0 / hz;
    last_frame_start_ = seconds_now();
}

SdlBackend::~SdlBackend() {
    renderer_.reset();  // its GL objects go while the context is current
    SDL_StopTextInput();
}

glm::ivec2 SdlBackend::viewport_size() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_.window(), &w, &h);
    return {w, h};
}

// Drawable pixels per window point, taken from the widths: a 1080 pixel drawable in a 540 point
// window gives 2. A window of zero width gives 1 rather than a division by zero.
float SdlBackend::pixel_density() const {
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_.window(), &ww, &wh);
    return ww > 0 ? static_cast<float>(viewport_size().x) / static_cast<float>(ww) : 1.0f;
}

// A pure scale with no offset, which is why it also serves for relative mouse motion.
glm::vec2 SdlBackend::to_drawable(float window_x, float window_y) const {
    float density = pixel_density();
    return {window_x * density, window_y * density};
}

bool SdlBackend::poll_events(std::vector<InputEvent>& out) {
    bool running = true;
    SDL_Event e;
    glm::vec2 size = viewport_size();
    // Set anew at each poll because the density can change, for instance when the window moves to
    // another display. At density 2 the slop is 20 pixels.
    gestures_.slop = kTouchSlopPoints * pixel_density();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // The loop goes on after a quit, so events queued behind it are still delivered
                // before false is returned.
                running = false;
                break;
            case SDL_WINDOWEVENT:
                track_window(e.window);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const auto finger = static_cast<std::int64_t>(e.tfinger.fingerId);
                // SDL gives finger positions as fractions of the window, unlike the mouse's
                // points: 0.5 across a 1080 pixel drawable is 540. The motion deltas below are
                // scaled the same way.
                const glm::vec2 at{e.tfinger.x * size.x, e.tfinger.y * size.y};
                if (e.type == SDL_FINGERDOWN) {
                    gestures_.finger_down(finger, at, out);
                } else if (e.type == SDL_FINGERUP) {
                    gestures_.finger_up(finger, at, out);
                } else {
                    gestures_.finger_move(finger, at,
                                          {e.tfinger.dx * size.x, e.tfinger.dy * size.y}, out);
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                MouseButtonEvent m;
                m.button = translate_button(e.button.button);
                m.position =
                    to_drawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                m.pressed = e.type == SDL_MOUSEBUTTONDOWN;
                // SDL can synthesise mouse events from touches. They are passed on with this mark,
                // so receivers can tell them from a real mouse.
                m.emulated_from_touch = e.button.which == SDL_TOUCH_MOUSEID;
                if (m.button == MouseButton::left && !m.emulated_from_touch) left_held_ = m.pressed;
                out.emplace_back(m);
                break;
            }
            case SDL_MOUSEMOTION: {
                MouseMotionEvent m;
                m.position =
                    to_drawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                m.relative = to_drawable(static_cast<float>(e.motion.xrel),
                                         static_cast<float>(e.motion.yrel));
                m.left_held = (e.motion.state & SDL_BUTTON_LMASK) != 0;
                m.emulated_from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
                out.emplace_back(m);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx = 0;
                int my = 0;
                // The wheel position is taken from the mouse state at polling time, in window
                // points like the other mouse coordinates.
                SDL_GetMouseState(&mx, &my);
                out.emplace_back(
                    MouseWheelEvent{to_drawable(static_cast<float>(mx), static_cast<float>(my)),
                                    {e.wheel.preciseX, e.wheel.preciseY}});
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                KeyEvent k = translate_key_event(e.key);
                if (k.key != Key::unknown) out.emplace_back(std::move(k));
                break;
            }
            case SDL_TEXTINPUT:
                out.emplace_back(TextInputEvent{e.text.text});
                break;
            default:
                break;
        }
    }
    return running;
}

void SdlBackend::track_window(const SDL_WindowEvent& event) {
    // Events of another SDL window must not change this one's visibility or redraw state.
    if (event.windowID != SDL_GetWindowID(window_.window())) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            visible_ = false;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            visible_ = true;
            // The frame loop skips a picture whose signature has not changed, so without this
            // request a restored or exposed window could stay without its picture.
            redraw_requested_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_requested_ = true;
            break;
        default:
            break;
    }
}

// The time is rounded to whole milliseconds: 0.1 s waits up to 100 ms, and anything under half a
// millisecond returns at once.
void SdlBackend::wait_for_events(double max_seconds) {
    // A null event leaves the event in the queue for the next poll.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::lround(max_seconds * 1000.0)));
}

std::optional<Image> SdlBackend::present(const Scene& scene, const DrawList& ui, bool capture) {
    if (!visible_) return std::nullopt;
    renderer_->render(scene, ui, viewport_size());
    std::optional<Image> frame;
    // Captured before the swap, since the back buffer's contents are not guaranteed afterwards.
    if (capture) frame = renderer_->capture();
    window_.swap();
    ++presented_frames_;
    keep_pace();
    return frame;
}

// Sleeps off what is left of the frame when the swap does not wait for the display.
void SdlBackend::keep_pace() {
    // Zero means no minimum frame time, so nothing is slept here.
    if (pacing_.min_frame_seconds <= 0.0) return;
    const double wait =
        seconds_to_wait(last_frame_start_, seconds_now(), pacing_.min_frame_seconds);
    if (wait > 0.0) SDL_Delay(static_cast<Uint32>(std::lround(wait * 1000.0)));
    // Stamped after the sleep, so the next frame is measured from here and does not count this
    // wait as its own time.
    last_frame_start_ = seconds_now();
}

// The last frame stays in the back buffer of SDL's offscreen driver (a single-buffered
// surface), which is what the render tests read.
std::optional<Image> SdlBackend::capture_shown() {
    if (!visible_) return std::nullopt;
    return renderer_->capture();
}

bool SdlBackend::take_redraw_request() {
    // The renderer's pending work also forces a redraw, and keeps doing so at each call until it
    // is done; the window's own request is used up by one call.
    const bool requested = redraw_requested_ || renderer_->has_pending_work();
    redraw_requested_ = false;
    return requested;
}

const RenderStats* SdlBackend::render_stats() const {
    return &renderer_->stats();
}

bool SdlBackend::fullscreen() const {
    // SDL's desktop fullscreen flag is made of several bits, one shared with exclusive fullscreen,
    // so the whole mask is compared rather than tested for non-zero.
    return (SDL_GetWindowFlags(window_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool SdlBackend::set_fullscreen(bool on) {
    return SDL_SetWindowFullscreen(window_.window(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void SdlBackend::set_text_input(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlBackend::set_text_input_rect(const Rect& pixels) {
    // SDL places the on-screen keyboard and the input method's window in window points.
    const float density = pixel_density();
    SDL_Rect points;
    // The corner rounds down and the size rounds up, so a thin caret never shrinks to nothing: at
    // density 2, x 101 becomes 50 and width 1 becomes 1.
    points.x = static_cast<int>(std::floor(pixels.position.x / density));
    points.y = static_cast<int>(std::floor(pixels.position.y / density));
    points.w = static_cast<int>(std::ceil(pixels.size.x / density));
    points.h = static_cast<int>(std::ceil(pixels.size.y / density));
    SDL_SetTextInputRect(&points);
}

void SdlBackend::set_clipboard_text(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

// The counter has an arbitrary start, so only differences between two readings mean anything. Both
// values become doubles before the division to keep the fraction of a second.
double SdlBackend::seconds_now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace mb
