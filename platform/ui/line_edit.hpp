#pragma once
// A single-line text input. It takes keyboard focus from a press on it, from Tab / Shift+Tab
// (the tree moves focus along the tree order) and from UiTree::set_focus, and loses it to a
// press anywhere else, to Escape or when hidden; the tree tells the app, which shows the
// on-screen keyboard only while some input has focus.
//
// The caret and the selection count code points; every edit keeps the text valid UTF-8 when
// it was, removing or inserting whole code points. Typed and pasted text replaces the
// selection, or goes in at the caret, with line breaks and other control characters removed,
// cut to max_length. Backspace and Delete remove the selection when there is one, else one
// code point. Copy and cut put the selection on the clipboard (cut also removes it), except
// in secret mode, where they do nothing: a password never leaves through the clipboard.
// Ctrl+A selects everything; Left/Right/Home/End move the caret and, with Shift,
// extend the selection. In secret mode one '•' is shown per code point, and the caret and the
// selection are placed on the bullets. The placeholder shows, dimmer, while the text is empty;
// one too long for a line wraps, and the input is then as tall as its lines.
// on_text_changed fires after each edit by the user (not for set_text); on_submitted fires
// on Enter.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/control.hpp"
#include "platform/ui/style_box.hpp"
#include "platform/ui/text_layout.hpp"

namespace mb {

class LineEdit : public Control {
  public:
    bool masks_text() const override { return secret; }
    explicit LineEdit(std::string placeholder_text = {}, std::string control_name = {});

    std::string placeholder;
    bool secret = false;
    std::size_t max_length = 0;  // code points; 0 for no limit
    float font_size = 16.0f;     // units
    glm::vec4 font_color{0.95f, 0.95f, 0.95f, 1.0f};
    glm::vec4 placeholder_color{0.95f, 0.95f, 0.95f, 0.45f};
    glm::vec4 caret_color{0.95f, 0.95f, 0.95f, 1.0f};
    glm::vec4 selection_color{0.36f, 0.5f, 0.8f, 0.6f};
    StyleBox style_normal;
    StyleBox style_focus;
    glm::vec2 content_margin{8.0f, 6.0f};  // units
    std::function<void(const std::string&)> on_text_changed;
    std::function<void(const std::string&)> on_submitted;

    const std::string& text() const { return text_; }
    void set_text(std::string value);  // cut to max_length; caret to the end; no callback
    std::size_t caret() const { return caret_; }
    void set_caret(std::size_t index);  // also drops the selection
    // The selected code points [first, second); empty (both the caret) when none.
    std::pair<std::size_t, std::size_t> selection() const;
    bool has_selection() const { return anchor_ != caret_; }
    void select_all();
    bool has_focus() const;
    bool showing_placeholder() const { return text_.empty(); }
    // What is drawn for the text: the text itself, or one '•' per code point when secret.
    std::string display_text() const;

    // Edits at the caret or over the selection, as the keyboard makes them.
    void insert_text(std::string_view typed);
    void delete_backward();
    void delete_forward();
    // The selected text for the clipboard; empty when nothing is selected or secret.
    std::string copyable_selection() const;

  protected:
    glm::vec2 content_minimum_size(LayoutContext& ctx) override;
    void layout_children(LayoutContext& ctx) override;
    void draw_self(DrawContext& ctx) override;
    void pointer_pressed(glm::vec2 position) override;
    bool accepts_focus() const override { return true; }
    bool key_input(const KeyEvent& event) override;
    bool text_input(const std::string& typed) override;

  private:
    Rect content_rect(float scale) const;
    float placeholder_wrap_width(float scale) const;
    float caret_x(std::size_t index) const;
    void move_caret(std::size_t index, bool extend);
    void erase(std::size_t from, std::size_t to);  // code points
    bool erase_selection();
    void copy_selection(bool cut);
    void changed();

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;      // the selection's other end; the caret when none
    std::size_t length_ = 0;      // code points in text_
    std::vector<float> caret_x_;  // x of each caret position from the text's start, pixels
    float scroll_x_ = 0.0f;       // keeps the caret in view
    float laid_out_scale_ = 1.0f;
    // A placeholder too long for one line wraps; the input grows to show all of it.
    CachedTextLayout placeholder_layout_;
    float placeholder_wrapped_at_ = 0.0f;
};

}  // namespace mb
