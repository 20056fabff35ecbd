/*
 * Turns a Range header and a body size into the one slice to send. A header that cannot be used
 * falls back to the whole body, while a well-formed range that selects no byte is unsatisfiable.
 */
#include "server/http/byte_range.hpp"

#include <boost/beast/core/string.hpp>
#include <charconv>

namespace quillory {

namespace {

// The end check refuses trailing characters: "12x" fails although from_chars reads 12. Overflow
// fails through the error code.
bool read_number(std::string_view text, std::size_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

ByteRange choose_range(std::string_view header, std::size_t size) {
    constexpr std::string_view kUnit = "bytes=";
    ByteRange whole{ByteRange::Kind::whole, 0, size};
    if (header.size() < kUnit.size() ||
        !boost::beast::iequals(header.substr(0, kUnit.size()), kUnit))
        return whole;
    const std::string_view ranges = header.substr(kUnit.size());
    const std::size_t dash = ranges.find('-');
    if (dash == std::string_view::npos || ranges.find(',') != std::string_view::npos) return whole;
    const std::string_view from = ranges.substr(0, dash);
    const std::string_view to = ranges.substr(dash + 1);
    std::size_t first = 0;
    std::size_t last = 0;
    if (from.empty()) {  // the last N bytes
        if (!read_number(to, last)) return whole;
        if (last == 0 || size == 0) return {ByteRange::Kind::unsatisfiable, 0, 0};
        // Asking for more than there is gives everything: "-500" of 200 bytes starts at 0 with
        // length 200.
        const std::size_t length = last < size ? last : size;
        return {ByteRange::Kind::partial, size - length, length};
    }
    if (!read_number(from, first)) return whole;
    if (to.empty())
        last = size == 0 ? 0 : size - 1;
    else if (!read_number(to, last) || last < first)
        return whole;
    if (first >= size) return {ByteRange::Kind::unsatisfiable, 0, 0};
    // Both ends are inclusive, hence the + 1 below: "900-2000" of 1000 bytes becomes 900 to 999,
    // length 100.
    if (last >= size) last = size - 1;
    return {ByteRange::Kind::partial, first, last - first + 1};
}

}  // namespace quillory
