#pragma once
// Where parts of a JSON text are, so that a text can be changed in place, its spacing and
// member order kept, instead of being written anew from its parsed value.

#include <cstddef>
#include <string_view>
#include <vector>

namespace mb {

struct TextSpan {
    std::size_t begin = 0;  // byte offsets into the text; end is one past the last byte
    std::size_t end = 0;
};

// The string values (their quotes included) of every member named key, at any depth, in text
// order; none when the text is not one complete JSON value.
std::vector<TextSpan> json_string_members(std::string_view text, std::string_view key);

// As above for the first bytes of a text, which may stop or break anywhere: the values found
// before that point, and a value of the key that is still open there up to the text's end.
std::vector<TextSpan> json_string_members_of_prefix(std::string_view text, std::string_view key);

}  // namespace mb
