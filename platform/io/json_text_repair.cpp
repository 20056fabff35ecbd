// A scan that knows only where strings and their escapes are; the parsing stays nlohmann's.

#include "platform/io/json_text_repair.hpp"

#include <cstdint>

namespace mb {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementEscape = "\\uFFFD";

// The length of the valid UTF-8 sequence at pos (1 to 4), or 0 when none starts there.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only begin overlong two-byte forms, so they fall through to 0 here and the
    // overlong test below needs no case for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the reads below in
    // range.
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte(pos + i) & 0x3Fu);
    }
    // The bit patterns alone let through E0 80 80 (overlong 0), ED A0 80 (surrogate D800) and F4
    // 90 80 80 (0x110000, past the last code point).
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

// The code unit of a "\uXXXX" escape at pos, or none.
std::optional<std::uint32_t> escaped_unit(std::string_view text, std::size_t pos) {
    // The length test comes first, so a pos at or past the end gives none without reading the
    // text.
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return std::nullopt;
    std::uint32_t unit = 0;
    for (std::size_t i = pos + 2; i < pos + 6; ++i) {
        const char c = text[i];
        unit <<= 4;
        if (c >= '0' && c <= '9') {
            unit |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            unit |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            unit |= static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return unit;
}

bool is_high_surrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string replace_bad_json_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (in_string && c == '\\') {
            const std::optional<std::uint32_t> unit = escaped_unit(text, pos);
            if (!unit) {  // another escape (or a broken one, which the parser reports)
                // The escaped character is kept as it is, unless it is not UTF-8 itself.
                out += '\\';
                if (++pos == text.size()) break;
                const std::size_t length = utf8_sequence_length(text, pos);
                out.append(length == 0 ? kReplacementUtf8 : text.substr(pos, length));
                pos += length == 0 ? 1 : length;
                continue;
            }
            if (is_high_surrogate(*unit)) {
                const std::optional<std::uint32_t> next = escaped_unit(text, pos + 6);
                if (next && is_low_surrogate(*next)) {
                    out.append(text.substr(pos, 12));
                    pos += 12;
                    continue;
                }
            }
            const bool lone = is_high_surrogate(*unit) || is_low_surrogate(*unit);
            out.append(lone ? kReplacementEscape : text.substr(pos, 6));
            pos += 6;
            continue;
        }
        if (c == '"') in_string = !in_string;
        const std::size_t length = utf8_sequence_length(text, pos);
        // Just one byte is given up, so that a truncated sequence cannot swallow what follows: E2
        // 82 before a closing quote becomes two U+FFFD, and the quote still ends the string.
        if (length == 0) {
            out.append(kReplacementUtf8);
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

std::optional<Json> parse_json_replacing_bad_characters(std::string_view text, int max_depth) {
    if (std::optional<Json> value = parse_json(text, max_depth)) return value;
    const std::string replaced = replace_bad_json_characters(text);
    // With nothing replaced, a second parse would fail just as the first did.
    if (replaced == text) return std::nullopt;
    return parse_json(replaced, max_depth);
}

}  // namespace mb
