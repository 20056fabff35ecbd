// SDL_ttf loading, glyph rasterising into the atlas, metrics and kerning.

#include "platform/ui/font.hpp"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/utf8.hpp"

namespace mb {

namespace {

// Proportions used when no font could be loaded.
constexpr float kFallbackAdvance = 0.5f;
// Fractions of the pixel size, like the advance above. At 16 pixels the ascent is 12.8, the
// descent 3.2 and the line height 19.2.
constexpr float kFallbackAscent = 0.8f;
constexpr float kFallbackDescent = 0.2f;
constexpr float kFallbackLineHeight = 1.2f;

int clamp_size(int pixel_size) {
    return std::clamp(pixel_size, 1, Font::kMaxPixelSize);
}

// The size fills the upper 32 bits and the code point the lower, so distinct pairs never share a
// key: 'A' at 16 pixels is 0x1000000041.
std::uint64_t glyph_key(char32_t code_point, int pixel_size) {
    return (static_cast<std::uint64_t>(pixel_size) << 32) | code_point;
}

// Coverage of a rendered glyph surface; the bounding box of its non-zero pixels.
struct Coverage {
    glm::ivec2 origin{0};
    glm::ivec2 size{0};
    std::vector<std::uint8_t> alpha;
};

// Converts to ARGB if needed, finds the box of non-zero alpha and copies just that part, row by
// row without padding. A failed conversion or a fully transparent surface returns empty alpha,
// which the caller treats as a glyph without an image.
Coverage extract_coverage(SDL_Surface* surface) {
    Coverage out;
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return out;
    SDL_LockSurface(argb);
    const auto alpha_at = [argb](int x, int y) {
        // Rows are stepped by pitch, not by width, because a surface may pad its rows.
        const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + x * 4, 4);
        return static_cast<std::uint8_t>(pixel >> 24);
    };
    // The box starts inside out, so x1 stays at -1 if no pixel is covered.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    for (int y = 0; y < argb->h; ++y) {
        for (int x = 0; x < argb->w; ++x) {
            if (alpha_at(x, y) == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 >= x0) {
        out.origin = {x0, y0};
        // Both corners are inclusive, hence the + 1: columns 3 to 5 are 3 wide.
        out.size = {x1 - x0 + 1, y1 - y0 + 1};
        out.alpha.reserve(static_cast<std::size_t>(out.size.x) * out.size.y);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) out.alpha.push_back(alpha_at(x, y));
        }
    }
    SDL_UnlockSurface(argb);
    // Only a converted copy is freed here; the surface passed in still belongs to the caller.
    if (argb != surface) SDL_FreeSurface(argb);
    return out;
}

}  // namespace

Font::Font(std::string path) : path_(std::move(path)) {
    if (TTF_Init() != 0) {
        error_ = std::string("SDL_ttf: ") + TTF_GetError();
        return;
    }
    ttf_initialised_ = true;
    loaded_ = true;  // let sized() try
    // Opening one size tests whether the file is usable, and the result stays cached for later
    // use. On failure loaded_ goes back to false, so the fallback proportions apply from then on.
    if (!sized(16)) {
        loaded_ = false;
        error_ = "cannot open font " + path_ + ": " + TTF_GetError();
    }
}

// The fonts have to be closed before TTF_Quit. Entries can be null, since failed opens are stored
// too.
Font::~Font() {
    for (auto& [size, font] : sized_fonts_) {
        if (font) TTF_CloseFont(font);
    }
    if (ttf_initialised_) TTF_Quit();
}

// Opens each size once. A failure is stored as null, so the file is not tried again for that size.
TTF_Font* Font::sized(int pixel_size) {
    if (!loaded_) return nullptr;
    auto it = sized_fonts_.find(pixel_size);
    if (it != sized_fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path_.c_str(), pixel_size);
    sized_fonts_.emplace(pixel_size, font);
    return font;
}

FontMetrics Font::metrics(int pixel_size) {
    pixel_size = clamp_size(pixel_size);
    TTF_Font* font = sized(pixel_size);
    if (!font) {
        const auto px = static_cast<float>(pixel_size);
        return {kFallbackAscent * px, kFallbackDescent * px, kFallbackLineHeight * px};
    }
    // SDL_ttf reports the descent as a negative distance below the baseline; it is negated to
    // match the positive fallback value.
    return {static_cast<float>(TTF_FontAscent(font)), static_cast<float>(-TTF_FontDescent(font)),
            static_cast<float>(TTF_FontLineSkip(font))};
}

const Glyph& Font::glyph(char32_t code_point, int pixel_size) {
    pixel_size = clamp_size(pixel_size);
    // The key uses the requested code point, so a substituted character is cached under its own
    // entry and the substitution is looked up only once.
    const std::uint64_t key = glyph_key(code_point, pixel_size);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph glyph;
    TTF_Font* font = sized(pixel_size);
    if (code_point < 0x20 || code_point == 0x7F) {
        // Control characters take no room.
    } else if (!font) {
        glyph.advance = std::round(kFallbackAdvance * static_cast<float>(pixel_size));
    } else {
        char32_t shown = code_point;
        // Falls back first to the replacement character, then to a question mark if the font lacks
        // that too.
        if (!TTF_GlyphIsProvided32(font, shown)) shown = kReplacementChar;
        if (!TTF_GlyphIsProvided32(font, shown)) shown = U'?';
        glyph = rasterise(font, shown);
    }
    return glyphs_.emplace(key, glyph).first->second;
}

bool Font::has_glyph(char32_t code_point, int pixel_size) const {
    return glyphs_.contains(glyph_key(code_point, clamp_size(pixel_size)));
}

Glyph Font::rasterise(TTF_Font* font, char32_t code_point) {
    Glyph glyph;
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, code_point, &min_x, &max_x, &min_y, &max_y, &advance) != 0) {
        return glyph;
    }
    // Set before the remaining early returns, so a glyph with no visible pixels, such as a space,
    // or one that finds no room in the atlas still moves the pen.
    glyph.advance = static_cast<float>(advance);
    SDL_Surface* surface =
        TTF_RenderGlyph32_Blended(font, code_point, SDL_Color{255, 255, 255, 255});
    if (!surface) return glyph;
    const Coverage coverage = extract_coverage(surface);
    SDL_FreeSurface(surface);
    if (coverage.alpha.empty()) return glyph;
    // SDL_ttf puts the baseline at the ascent and shifts the pen right by a negative bearing.
    const int pen_x = std::max(0, -min_x);
    glm::ivec2 cell{0};
    if (!atlas_.allocate(coverage.size, cell)) return glyph;
    atlas_.write_coverage(cell, coverage.size, coverage.alpha.data());
    // Undoes that shift: with a bearing of -2 the pen sits at 2, so coverage starting at column 0
    // gets offset -2. The vertical offset counts from the top of the rendered surface, not from
    // the baseline.
    glyph.offset = {static_cast<float>(coverage.origin.x - pen_x),
                    static_cast<float>(coverage.origin.y)};
    glyph.size = coverage.size;
    glyph.atlas_position = cell;
    return glyph;
}

// Gives zero without a font or when it lacks either character, so substituted glyphs are not
// kerned.
float Font::kerning(char32_t previous, char32_t code_point, int pixel_size) {
    TTF_Font* font = sized(clamp_size(pixel_size));
    if (!font || !TTF_GlyphIsProvided32(font, previous) ||
        !TTF_GlyphIsProvided32(font, code_point)) {
        return 0.0f;
    }
    const int k = TTF_GetFontKerningSizeGlyphs32(font, previous, code_point);
    return static_cast<float>(std::clamp(k, -pixel_size, pixel_size));
}

// Sums the advances plus the kerning between neighbours, on one line with no wrapping. Each glyph
// goes through the cache, so measuring also rasterises glyphs not seen before.
float Font::measure(std::string_view text, int pixel_size) {
    float width = 0.0f;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Moves pos past the character it decodes, which is what advances the loop.
        const char32_t cp = utf8_next(text, pos);
        // Zero stands for no previous character, so the first one gets no kerning.
        if (previous) width += kerning(previous, cp, pixel_size);
        width += glyph(cp, pixel_size).advance;
        previous = cp;
    }
    return width;
}

}  // namespace mb
