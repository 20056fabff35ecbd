#pragma once
// The 2D overlay: owns the root control ("UI", which fills the viewport), the font and the
// input routing. The app sets the viewport size and the scale (pixels per UI unit, see
// scale_for_viewport), gives the FreeQueue that it flushes at the end of the frame, hands
// every input event to dispatch() first and the events it returns false for to the game,
// then draws.
//
// Input contract:
// - A press (touch or left mouse button) goes to the topmost visible control under it, in
//   reverse drawing order, whose mouse_filter is stop; the event is then consumed. Controls
//   with pass or ignore let it through; when nothing takes it, dispatch returns false.
// - The control a press started on receives that pointer's moves and its release (per
//   finger and for the mouse); those events are consumed.
// - Mouse events that SDL made from a touch (emulated_from_touch) never act on controls,
//   since the touch already did: they are consumed when over a stopping control (or while
//   a touch is held on one) and returned otherwise.
// - A cancelled touch release (its finger became part of a pinch) ends the press unfired.
// - A touch hold (a finger resting while its press is held back) gives the control under it
//   the pressed look until the hold ends; it never fires anything and never reaches the game.
// - The wheel scrolls the innermost scroll area under the pointer; a pinch over a stopping
//   control or a scroll area is consumed like the wheel.
// - Keys and text go to the focused text input; a press anywhere else, Escape, or hiding or
//   removing the input removes its focus. Tab and Shift+Tab move it along the tree order.
//   F11 and Alt+Enter (the window's shortcuts) always go to the game.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/deferred_queue.hpp"
#include "platform/base/input_event.hpp"
#include "platform/ui/control.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/glyph_warmup.hpp"

namespace mb {

class Button;
class ScrollArea;

class UiTree {
  public:
    explicit UiTree(FreeQueue* free_queue = nullptr, std::string font_path = kSystemFontPath);
    ~UiTree();
    UiTree(const UiTree&) = delete;
    UiTree& operator=(const UiTree&) = delete;

    Control& root() { return *root_; }
    Font& font() { return font_; }
    FreeQueue* free_queue() const { return free_queue_; }

    void set_viewport_size(glm::vec2 pixels) { viewport_ = pixels; }
    glm::vec2 viewport_size() const { return viewport_; }
    void set_scale(float pixels_per_unit) { scale_ = pixels_per_unit; }
    float scale() const { return scale_; }
    // Pixels per unit for a window of this many drawable pixels at this density (pixels per
    // window point): the density times the shorter side in points over a reference, never
    // below 1, so that a 44-unit button stays at least 44 points on the smallest phone. The
    // reference is 540 points for portrait and square windows and grows to 720 for 4:3 and
    // wider ones: a landscape window's short side is its height, which the bands share out
    // among more rows of controls than a portrait window's width does.
    static float scale_for_viewport(glm::vec2 pixels, float density = 1.0f);

    // Computes minimum sizes and rects. dispatch() and draw() run it first; call it after
    // changes when reading rects in between.
    void layout();
    // Appends the visible controls' drawing, in tree order.
    void draw(DrawList& out);
    // True when the controls consumed the event.
    bool dispatch(const InputEvent& event);

    // Glyphs of text that will show later (font size in units, at the current scale), made a
    // few each frame by make_prepared_glyphs: a panel that shows all at once then finds them.
    void prepare_text(std::string_view text, float font_size);
    // prepare_text for every label's and button's text in a subtree, shown or hidden.
    void prepare_texts_of(const Control& control);
    // Makes up to `budget` of the glyphs asked for; the platform calls it once a frame.
    void make_prepared_glyphs(int budget) { warmup_.step(font_, budget); }
    bool glyphs_prepared() const { return !warmup_.pending(); }

    // The control that would take a press at this point, if any (after layout).
    Control* control_at(glm::vec2 point);
    Control* focused() const { return focus_.lock().get(); }
    void set_focus(Control* control);  // ignored for controls that take no focus
    void release_focus();
    // Tab order: the visible controls that take focus, in tree order. Moves the focus to the
    // one after the focused control (before it, backward), wrapping around, and scrolls it
    // into view; with nothing focused, to the first (last). Tab and Shift+Tab call this.
    void focus_next(bool backward = false);
    Control* hovered() const { return hover_.lock().get(); }

    // Told when a text input gains focus (true) or the last focus goes (false): the app
    // starts or stops SDL text input (the on-screen keyboard) here.
    std::function<void(bool)> on_text_focus_changed;
    // Told where the focused text input is (pixels) when it gains focus and after a layout
    // that moved it: the app tells the on-screen keyboard, so that it leaves the input in view.
    std::function<void(const Rect&)> on_text_focus_moved;
    // Told of every button press that goes out, before the button's own handler runs (the
    // game's click sound).
    std::function<void(const Button&)> on_button_pressed;
    // Text a control copies or cuts, for the system clipboard.
    std::function<void(const std::string&)> on_copy;
    void copy_to_clipboard(const std::string& text);
    // How far (pixels) a press moves before a scroll area takes it over as a drag.
    float drag_threshold = 10.0f;

  private:
    struct Capture {
        std::weak_ptr<Control> target;
        glm::vec2 start{0.0f};
        bool dragging = false;
        std::weak_ptr<Control> scroller;  // a ScrollArea once dragging
        float scroll_start = 0.0f;
    };
    using PointerId = std::pair<bool, std::int64_t>;  // (is mouse, finger)

    Control* topmost(Control& control, glm::vec2 point, bool scroll_areas_too);
    ScrollArea* wheel_target(glm::vec2 point);
    bool pointer_down(PointerId id, glm::vec2 position);
    bool pointer_move(PointerId id, glm::vec2 position);
    bool pointer_up(PointerId id, glm::vec2 position);
    bool pointer_cancel(PointerId id);
    bool touch_hold(const TouchHoldEvent& event);
    void end_touch_hold(std::int64_t finger);
    bool emulated(glm::vec2 position);
    void update_hover(glm::vec2 position);
    bool key(const KeyEvent& event);
    bool text(const TextInputEvent& event);
    void drop_stale_focus();
    void report_focus_rect();
    static void collect_focusable(Control& control, std::vector<Control*>& out);
    void scroll_into_view(Control& control);

    Font font_;
    GlyphWarmup warmup_;
    std::shared_ptr<Control> root_;
    FreeQueue* free_queue_;
    glm::vec2 viewport_{0.0f};
    float scale_ = 1.0f;
    std::map<PointerId, Capture> captures_;
    std::map<std::int64_t, std::weak_ptr<Control>> touch_holds_;  // by finger
    std::weak_ptr<Control> focus_;
    bool focus_reported_ = false;              // what on_text_focus_changed last said
    std::optional<Rect> focus_rect_reported_;  // what on_text_focus_moved last said
    std::weak_ptr<Control> hover_;
};

}  // namespace mb
