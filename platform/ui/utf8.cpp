// UTF-8 decoding and encoding (RFC 3629 rules).

#include "platform/ui/utf8.hpp"

namespace mb {

namespace {

// True for 10xxxxxx, that is 0x80 to 0xBF, the bytes that may only follow a lead byte.
bool is_continuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

}  // namespace

// The lead byte gives the sequence length and the first payload bits. Every failure moves pos by
// one byte, not by the claimed length, so a valid character after a broken lead is still found: E2
// 41 gives U+FFFD, then 'A'.
char32_t utf8_next(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80u) {
        ++pos;
        return lead;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    // Smallest code point that needs this many bytes; a lower result is overlong. C0 80 decodes to
    // 0, below 0x80, so each of its two bytes reads as U+FFFD.
    char32_t min_value = 0;
    if ((lead & 0xE0u) == 0xC0u) {
        extra = 1;
        cp = lead & 0x1Fu;
        min_value = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        extra = 2;
        cp = lead & 0x0Fu;
        min_value = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        extra = 3;
        cp = lead & 0x07u;
        min_value = 0x10000;
    } else {
        ++pos;
        return kReplacementChar;
    }
    if (pos + extra >= text.size()) {  // truncated at the end
        ++pos;
        return kReplacementChar;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(byte)) {
            ++pos;
            return kReplacementChar;
        }
        // Six payload bits per byte: E2 82 AC builds 0x2, 0x82, then 0x20AC.
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    if (cp < min_value || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacementChar;
    }
    pos += extra + 1;
    return cp;
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    // Each step consumes at least one byte, so the byte count is an upper bound on the code
    // points.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(utf8_next(text, pos));
    return out;
}

void utf8_append(std::string& out, char32_t cp) {
    // Replaced before the length is chosen, so the output holds only sequences that utf8_next
    // accepts.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // 0xE9 becomes C3 A9: 0x3 behind the 0xC0 mark, then 0x29 behind 0x80.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf8_encode(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (char32_t cp : code_points) utf8_append(out, cp);
    return out;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) utf8_next(text, pos);
    return count;
}

std::size_t utf8_offset(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    // Steps with the same decoder as utf8_length, so a broken byte counts as one position here
    // too.
    for (std::size_t i = 0; i < index && pos < text.size(); ++i) utf8_next(text, pos);
    return pos;
}

}  // namespace mb
