#pragma once
// One or more lines of text. Without autowrap the minimum size is the text's size; with
// autowrap the text wraps to the width the label is given and the minimum height follows
// (the minimum width is then only custom_minimum_size). Lets presses through by default.

#include "platform/ui/control.hpp"
#include "platform/ui/text_layout.hpp"

namespace mb {

class Label : public Control {
  public:
    explicit Label(std::string label_text = {}, std::string control_name = {});
    std::string text;
    glm::vec4 font_color{0.95f, 0.95f, 0.95f, 1.0f};
    float font_size = 16.0f;  // units
    HAlign horizontal_alignment = HAlign::left;
    VAlign vertical_alignment = VAlign::center;
    bool autowrap = false;

    // The lines as of the last layout.
    const TextLayout& text_layout() const { return cache_.layout(); }

  protected:
    glm::vec2 content_minimum_size(LayoutContext& ctx) override;
    void layout_children(LayoutContext& ctx) override;
    void draw_self(DrawContext& ctx) override;

  private:
    float wrap_width() const;

    CachedTextLayout cache_;
    float wrapped_at_ = 0.0f;
};

}  // namespace mb
