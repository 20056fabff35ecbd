#pragma once
// Laying text out in lines and turning it into glyph quads. Lines break at '\n' always and,
// with a wrap width, at spaces; a word wider than the width on its own is broken between
// code points. No wrapped line is wider than the wrap width unless a single code point is.

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/ui/draw_list.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/ui_rect.hpp"

namespace mb {

enum class HAlign { left, center, right };
enum class VAlign { top, center, bottom };

struct TextLine {
    std::string text;
    float width = 0.0f;
};

struct TextLayout {
    std::vector<TextLine> lines;  // at least one, possibly empty
    int pixel_size = 0;
    float line_height = 0.0f;
    glm::vec2 size{0.0f};  // widest line by lines * line_height
};

// wrap_width <= 0 wraps only at '\n'.
TextLayout layout_text(Font& font, std::string_view text, int pixel_size, float wrap_width = 0.0f);

// One line whose pen starts at top_left, the top edge of the line.
void emit_text_line(Font& font, std::string_view line, int pixel_size, glm::vec2 top_left,
                    const glm::vec4& color, DrawList& out);
// A laid-out text placed in box: each line aligned on its own, the block aligned vertically.
void emit_text(Font& font, const TextLayout& layout, const Rect& box, HAlign h_align,
               VAlign v_align, const glm::vec4& color, DrawList& out);

// A layout recomputed only when its inputs change; controls keep one per text they show.
class CachedTextLayout {
  public:
    const TextLayout& get(Font& font, std::string_view text, int pixel_size, float wrap_width);
    const TextLayout& layout() const { return layout_; }

  private:
    TextLayout layout_;
    std::string text_;
    int pixel_size_ = -1;
    float wrap_width_ = -1.0f;
    const Font* font_ = nullptr;
};

}  // namespace mb
