#pragma once
// Small text helpers of the service client.

#include <string>
#include <string_view>

#include "platform/io/json_file.hpp"

namespace marbleton {

// White space (ASCII) cut from both ends, or from the start only.
std::string_view ql_trim(std::string_view text);
std::string_view ql_trim_start(std::string_view text);

// A member as the player should read it: a string as it is, any other value as compact JSON,
// the fallback when the member is missing.
std::string ql_member_text(const mb::Json& object, std::string_view key, std::string_view fallback);

// Texts from the service reach labels (the status line, toasts, the Packs screen) only cut to
// this many code points, so that no answer can fill a label or the memory of its layout.
inline constexpr std::size_t kMaxShownServiceChars = 200;

// The e-mail is kept to sign in with again, so it is cut only past the longest address a mail
// system carries (254 octets); a shorter cap would store a real address wrong.
inline constexpr std::size_t kMaxEmailChars = 254;

// A text as a label shows it: line breaks as spaces, white space trimmed, at most max_chars
// code points followed by "..." when it was cut.
std::string ql_shown_text(std::string_view text, std::size_t max_chars = kMaxShownServiceChars);

// Whether a token from the service or the vault may be held and sent: printable ASCII without
// spaces, of a length a header carries. Anything else (a line break would start a header of its
// own) is no token.
bool ql_token_form_ok(std::string_view token);

// printf-style formatting into a string (the game's texts carry %d and %s).
std::string ql_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace marbleton
