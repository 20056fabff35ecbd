#pragma once
// A TrueType font rasterised on demand through SDL_ttf. Each (code point, pixel size) is
// rendered once into the shared glyph atlas. The font initialises SDL_ttf for its own life
// (reference-counted by SDL_ttf, so several fonts may coexist) and needs no video.
//
// A font that cannot be loaded still answers: it measures with fixed proportional metrics
// and draws nothing, so layout keeps working and error() says why.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "platform/ui/glyph_atlas.hpp"

struct _TTF_Font;

namespace mb {

inline constexpr const char* kSystemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSystemBoldFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct FontMetrics {
    float ascent = 0.0f;       // line top to baseline, pixels
    float descent = 0.0f;      // baseline to the lowest point, pixels (positive)
    float line_height = 0.0f;  // baseline to baseline
};

struct Glyph {
    float advance = 0.0f;
    glm::vec2 offset{0.0f};  // bitmap's top-left from the pen on the line's top edge
    glm::ivec2 size{0};      // bitmap size; zero for blank glyphs such as the space
    glm::ivec2 atlas_position{0};
};

class Font {
  public:
    explicit Font(std::string path = kSystemFontPath);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool loaded() const { return loaded_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // Sizes are clamped to [1, kMaxPixelSize].
    static constexpr int kMaxPixelSize = 400;
    FontMetrics metrics(int pixel_size);
    // Missing glyphs fall back to U+FFFD, then '?'.
    const Glyph& glyph(char32_t code_point, int pixel_size);
    // Whether glyph() has made this one already (a lookup, nothing made).
    bool has_glyph(char32_t code_point, int pixel_size) const;
    // How many glyphs have been made, every size counted.
    std::size_t glyph_count() const { return glyphs_.size(); }
    float kerning(char32_t previous, char32_t code_point, int pixel_size);
    // Width of one line of text (no wrapping, newlines not special).
    float measure(std::string_view text, int pixel_size);

    const GlyphAtlas& atlas() const { return atlas_; }
    const TexturePtr& atlas_texture() const { return atlas_.texture(); }

  private:
    _TTF_Font* sized(int pixel_size);
    Glyph rasterise(_TTF_Font* font, char32_t code_point);

    std::string path_;
    std::string error_;
    bool ttf_initialised_ = false;
    bool loaded_ = false;
    std::map<int, _TTF_Font*> sized_fonts_;  // null where opening at that size failed
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    GlyphAtlas atlas_;
};

}  // namespace mb
