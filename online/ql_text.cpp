/*
 * Trims, shortens, checks and formats short texts for the service client. The trimming functions
 * return views into the caller's text, which must outlive them, while those that return a string
 * build a copy of their own.
 */
#include "online/ql_text.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/ui/utf8.hpp"

namespace marbleton {

namespace {
constexpr std::string_view kSpace = " \t\r\n\f\v";
}  // namespace

std::string_view ql_trim_start(std::string_view text) {
    const auto first = text.find_first_not_of(kSpace);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view ql_trim(std::string_view text) {
    text = ql_trim_start(text);
    // Blank text gives npos here, and npos + 1 wraps to 0, so the result is an empty view.
    return text.substr(0, text.find_last_not_of(kSpace) + 1);
}

std::string ql_member_text(const mb::Json& object, std::string_view key,
                           std::string_view fallback) {
    const mb::Json* member = mb::json_member(object, key);
    if (!member) return std::string(fallback);
    if (member->is_string()) return member->get<std::string>();
    return mb::to_compact_text(*member);
}

std::string ql_shown_text(std::string_view text, std::size_t max_chars) {
    text = ql_trim(text);
    std::string out;
    std::size_t pos = 0;
    // pos counts bytes and count counts code points, so a character is never split: "ab\ncd" with
    // max_chars 3 gives "ab ...".
    for (std::size_t count = 0; pos < text.size() && count < max_chars; ++count) {
        const char32_t c = mb::utf8_next(text, pos);
        mb::utf8_append(out, c == '\n' || c == '\r' ? U' ' : c);
    }
    if (pos < text.size()) out += "...";
    return out;
}

bool ql_token_form_ok(std::string_view token) {
    // Far above any token the service issues, far below the vault's limit.
    constexpr std::size_t kMaxTokenBytes = 4096;
    return !token.empty() && token.size() <= kMaxTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string ql_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy taken before it.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(size > 0 ? static_cast<std::size_t>(size) : 0u, '\0');
    // The extra byte lets the terminator land on the string's own; a failed or empty measurement
    // skips this and returns an empty string.
    if (size > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

}  // namespace marbleton
