#pragma once
// A pressable control with a text (lines split at '\n', centred) and four looks. on_pressed
// fires on a release inside the button after a press that started on it, by touch or the
// left mouse button, unless the button is disabled or a scroll area took the press over.
// A disabled button still takes presses, so nothing below it reacts. Children (a colour
// swatch, say) are placed by their anchors inside the button.
//
// The looks start as the toolkit's defaults; a game that sets only some of them keeps the
// defaults for the rest.

#include <functional>

#include "platform/ui/control.hpp"
#include "platform/ui/style_box.hpp"
#include "platform/ui/text_layout.hpp"

namespace mb {

class Button : public Control {
  public:
    explicit Button(std::string button_text = {}, std::string control_name = {});

    std::string text;
    float font_size = 16.0f;  // units
    glm::vec4 font_color;
    glm::vec4 font_color_disabled;
    StyleBox style_normal;
    StyleBox style_hover;
    StyleBox style_pressed;
    StyleBox style_disabled;
    glm::vec2 content_margin{10.0f, 6.0f};  // units on each side of the text
    bool disabled = false;
    bool clip_text = false;  // text does not widen the button and is cut at its edges
    // The text wraps at spaces to the button's width; its widest word sets the minimum width
    // and the lines the minimum height.
    bool autowrap = false;
    std::function<void()> on_pressed;

    // Runs on_pressed as a completed press would; false (and nothing runs) when disabled.
    bool activate();
    bool is_pressed() const { return pressed_ && pointer_inside_; }
    // Pressed, or a finger rests on it before its press goes out.
    bool looks_pressed() const { return is_pressed() || touch_held_; }
    bool is_hovered() const { return hovered_; }
    const StyleBox& current_style() const;
    const glm::vec4& current_font_color() const;
    // The text's lines as of the last layout.
    const TextLayout& text_layout() const { return cache_.layout(); }

    static StyleBox default_normal_style();
    static StyleBox default_hover_style();
    static StyleBox default_pressed_style();
    static StyleBox default_disabled_style();
    static glm::vec4 default_font_color();
    static glm::vec4 default_disabled_font_color();

  protected:
    glm::vec2 content_minimum_size(LayoutContext& ctx) override;
    void layout_children(LayoutContext& ctx) override;
    void draw_self(DrawContext& ctx) override;
    void pointer_pressed(glm::vec2 position) override;
    void pointer_moved(glm::vec2 position) override;
    void pointer_released(glm::vec2 position, bool inside) override;
    void pointer_cancelled() override;
    void touch_held(bool held) override;
    void hover_changed(bool hovered) override;

  private:
    float wrap_width(float scale) const;

    CachedTextLayout cache_;
    float wrapped_at_ = 0.0f;
    bool pressed_ = false;
    bool pointer_inside_ = false;
    bool hovered_ = false;
    bool touch_held_ = false;
};

}  // namespace mb
