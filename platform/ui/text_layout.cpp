// Greedy word wrapping, text measuring per line and glyph quad emission.

#include "platform/ui/text_layout.hpp"

#include <cmath>

#include "platform/ui/utf8.hpp"

namespace mb {

namespace {

// Splits a word too wide for the width into pieces that fit (at least one code point each).
// All pieces but the last go to `lines`; the last is returned to continue the line.
std::string break_word(Font& font, std::string_view word, int pixel_size, float wrap_width,
                       std::vector<TextLine>& lines) {
    std::string piece;
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < word.size();) {
        // Code points stay whole: utf8_next moves pos past one, and the bytes from start to pos
        // are appended together below.
        const std::size_t start = pos;
        const char32_t cp = utf8_next(word, pos);
        const float step = (previous ? font.kerning(previous, cp, pixel_size) : 0.0f) +
                           font.glyph(cp, pixel_size).advance;
        // The empty check lets a single too wide code point stand alone instead of pushing an
        // empty line. With a width of 10, advances of 6 and no kerning, "abc" pushes "a" and "b"
        // and returns "c".
        if (!piece.empty() && width + step > wrap_width) {
            lines.push_back({piece, font.measure(piece, pixel_size)});
            piece.clear();
            // The kerning in step belonged to the pair that the break now splits, so the new piece
            // starts from the plain advance.
            width = font.glyph(cp, pixel_size).advance;
        } else {
            width += step;
        }
        piece.append(word.substr(start, pos - start));
        previous = cp;
    }
    return piece;
}

// Appends the lines of one paragraph, filling each with as many words as fit. It can append
// nothing when a too wide paragraph holds only spaces; layout_text then adds the empty line
// itself.
void wrap_paragraph(Font& font, std::string_view paragraph, int pixel_size, float wrap_width,
                    std::vector<TextLine>& lines) {
    if (wrap_width <= 0.0f || font.measure(paragraph, pixel_size) <= wrap_width) {
        lines.push_back({std::string(paragraph), font.measure(paragraph, pixel_size)});
        return;
    }
    std::string line;
    bool started = false;
    std::size_t word_start = 0;
    // A trailing space leaves word_start equal to the size, which yields one last empty word.
    // After the last word it is size + 1 and the loop ends.
    while (word_start <= paragraph.size()) {
        // Splitting at every single space makes an empty word between two neighbouring spaces, so
        // joining with ' ' again keeps runs of spaces inside a line.
        std::size_t word_end = paragraph.find(' ', word_start);
        if (word_end == std::string_view::npos) word_end = paragraph.size();
        const std::string_view word = paragraph.substr(word_start, word_end - word_start);
        word_start = word_end + 1;

        if (started) {
            std::string candidate = line + ' ' + std::string(word);
            if (font.measure(candidate, pixel_size) <= wrap_width) {
                line = std::move(candidate);
                continue;
            }
            lines.push_back({line, font.measure(line, pixel_size)});
        }
        if (word.empty()) {  // spaces at a break are dropped
            line.clear();
            started = false;
            continue;
        }
        // The finished line was pushed above, so the pieces break_word appends follow it in order.
        // Its last piece stays open and the next word may still join it.
        line = font.measure(word, pixel_size) <= wrap_width
                   ? std::string(word)
                   : break_word(font, word, pixel_size, wrap_width, lines);
        started = true;
    }
    if (started) lines.push_back({line, font.measure(line, pixel_size)});
}

}  // namespace

TextLayout layout_text(Font& font, std::string_view text, int pixel_size, float wrap_width) {
    TextLayout layout;
    layout.pixel_size = pixel_size;
    layout.line_height = font.metrics(pixel_size).line_height;
    std::size_t start = 0;
    // Runs once for text without '\n', empty text included. A final '\n' opens one more empty
    // line: "a\n" gives "a" and "", two line heights in all.
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::size_t before = layout.lines.size();
        wrap_paragraph(font,
                       text.substr(start, end == std::string_view::npos ? text.npos : end - start),
                       pixel_size, wrap_width, layout.lines);
        if (layout.lines.size() == before) layout.lines.push_back({});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    for (const TextLine& line : layout.lines) layout.size.x = std::max(layout.size.x, line.width);
    layout.size.y = layout.line_height * static_cast<float>(layout.lines.size());
    return layout;
}

void emit_text_line(Font& font, std::string_view line, int pixel_size, glm::vec2 top_left,
                    const glm::vec4& color, DrawList& out) {
    // Look every glyph up first: rasterising may grow the atlas, which changes the UVs.
    struct Placed {
        // Read only after all lookups of the line are done, so this relies on Font keeping its
        // glyphs at fixed addresses.
        const Glyph* glyph;
        float pen_x;
    };
    std::vector<Placed> placed;
    // The line starts on a whole pixel; fractional kerning or advances can still put later glyphs
    // between pixels.
    float pen = std::round(top_left.x);
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const char32_t cp = utf8_next(line, pos);
        if (previous) pen += font.kerning(previous, cp, pixel_size);
        const Glyph& glyph = font.glyph(cp, pixel_size);
        // A glyph without width moves the pen but needs no quad.
        if (glyph.size.x > 0) placed.push_back({&glyph, pen});
        pen += glyph.advance;
        previous = cp;
    }
    const float top = std::round(top_left.y);
    const GlyphAtlas& atlas = font.atlas();
    for (const Placed& p : placed) {
        const glm::vec2 size(p.glyph->size);
        const glm::vec2 cell(p.glyph->atlas_position);
        DrawImage quad;
        quad.position = glm::vec2(p.pen_x, top) + p.glyph->offset;
        quad.size = size;
        quad.texture = atlas.texture();
        quad.uv_min = atlas.uv(cell);
        quad.uv_max = atlas.uv(cell + size);
        quad.tint = color;
        out.add(std::move(quad));
    }
}

void emit_text(Font& font, const TextLayout& layout, const Rect& box, HAlign h_align,
               VAlign v_align, const glm::vec4& color, DrawList& out) {
    float y = box.position.y;
    // A text 40 high in a box 100 high starts 30 below the top. A text taller than the box gets a
    // negative offset and sticks out equally at both ends.
    if (v_align == VAlign::center) y += (box.size.y - layout.size.y) * 0.5f;
    if (v_align == VAlign::bottom) y += box.size.y - layout.size.y;
    for (const TextLine& line : layout.lines) {
        float x = box.position.x;
        if (h_align == HAlign::center) x += (box.size.x - line.width) * 0.5f;
        if (h_align == HAlign::right) x += box.size.x - line.width;
        emit_text_line(font, line.text, layout.pixel_size, {x, y}, color, out);
        y += layout.line_height;
    }
}

const TextLayout& CachedTextLayout::get(Font& font, std::string_view text, int pixel_size,
                                        float wrap_width) {
    // The font is compared by address, and its null start value forces a layout on the first call.
    // The keys are stored only after layout_text has returned, so an exception there leaves the
    // old pair of keys and layout intact. The returned reference shows new contents after a later
    // get with other inputs.
    if (font_ != &font || pixel_size != pixel_size_ || wrap_width != wrap_width_ || text != text_) {
        layout_ = layout_text(font, text, pixel_size, wrap_width);
        text_ = std::string(text);
        pixel_size_ = pixel_size;
        wrap_width_ = wrap_width;
        font_ = &font;
    }
    return layout_;
}

}  // namespace mb
