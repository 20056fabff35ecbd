#pragma once
// Answers from outside often carry text that a strict JSON parser refuses although the rest is
// sound: bytes that are not UTF-8, or an escape of half a surrogate pair ("\ud800" alone).
// These are replaced by U+FFFD so that the answer reads, with the bad characters visibly
// marked, instead of failing whole.

#include <optional>
#include <string>
#include <string_view>

#include "platform/io/json_file.hpp"

namespace mb {

// The text with every byte that does not begin a valid UTF-8 sequence replaced by U+FFFD and,
// inside strings, every escaped lone surrogate replaced by the escape of U+FFFD. Everything
// else is left byte for byte.
std::string replace_bad_json_characters(std::string_view text);

// As parse_json; a text that fails only for such characters parses with them replaced.
std::optional<Json> parse_json_replacing_bad_characters(std::string_view text,
                                                        int max_depth = kMaxJsonDepth);

}  // namespace mb
