/*
 * Queues each code point and pixel size pair once, then has the font make them in the order they
 * were added. The set mirrors the queue, so step() removes a pair from both.
 */
#include "platform/ui/glyph_warmup.hpp"

#include "platform/ui/utf8.hpp"

namespace mb {

namespace {

// Size in the high 32 bits, code point in the low: size 16 with 'A' gives 0x1000000041.
std::uint64_t key_of(char32_t code_point, int pixel_size) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pixel_size)) << 32) | code_point;
}

}  // namespace

void GlyphWarmup::add(std::string_view text, int pixel_size) {
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t code_point = utf8_next(text, pos);
        if (queued_.insert(key_of(code_point, pixel_size)).second) {
            queue_.push_back({code_point, pixel_size});
        }
    }
}

int GlyphWarmup::step(Font& font, int budget) {
    int made = 0;
    while (made < budget && !queue_.empty()) {
        const Wanted wanted = queue_.front();
        queue_.pop_front();
        queued_.erase(key_of(wanted.code_point, wanted.pixel_size));
        // Glyphs the font already has don't count towards the budget.
        if (font.has_glyph(wanted.code_point, wanted.pixel_size)) continue;
        font.glyph(wanted.code_point, wanted.pixel_size);
        ++made;
    }
    return made;
}

}  // namespace mb
