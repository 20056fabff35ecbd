#pragma once
// Glyphs made ahead of the text that will need them, a few a frame: the frame that first shows
// a panel would otherwise rasterise all of its text at once (several milliseconds for a few
// dozen glyphs at new sizes).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_set>

#include "platform/ui/font.hpp"

namespace mb {

class GlyphWarmup {
  public:
    void add(std::string_view text, int pixel_size);
    bool pending() const { return !queue_.empty(); }
    // Makes up to `budget` glyphs the font has not made yet (those it has cost nothing);
    // returns how many it made.
    int step(Font& font, int budget);

  private:
    struct Wanted {
        char32_t code_point;
        int pixel_size;
    };
    std::deque<Wanted> queue_;
    std::unordered_set<std::uint64_t> queued_;
};

}  // namespace mb
