#pragma once
// UTF-8 helpers for text drawing and editing. Decoding never fails: a byte that does not start
// a valid sequence (truncated, overlong, surrogate, beyond U+10FFFF) reads as U+FFFD and
// counts as one code point, so lengths, offsets and decoding always agree.

#include <cstddef>
#include <string>
#include <string_view>

namespace mb {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at byte `pos` and moves `pos` past it. `pos` < size.
char32_t utf8_next(std::string_view text, std::size_t& pos);

std::u32string utf8_decode(std::string_view text);
void utf8_append(std::string& out, char32_t code_point);
std::string utf8_encode(std::u32string_view code_points);

// Number of code points.
std::size_t utf8_length(std::string_view text);
// Byte offset of code point number `index`; the text's size when index is at or past the end.
std::size_t utf8_offset(std::string_view text, std::size_t index);

}  // namespace mb
