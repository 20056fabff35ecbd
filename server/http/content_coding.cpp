/*
 * Decides whether a client takes a coding by walking the comma-separated items of Accept-Encoding.
 * Each item is split into a name and its parameters, and only the parameters can turn it into a
 * refusal. The helpers work on views into the caller's text, so nothing is copied.
 */
#include "server/http/content_coding.hpp"

#include <algorithm>
#include <optional>

namespace quillory {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool same_letters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // The size test comes first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// "q=0", "q=0.0", "q=0.000": the client refuses the coding.
bool weight_is_zero(std::string_view parameters) {
    std::size_t at = 0;
    while (at < parameters.size()) {
        // A missing separator gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(parameters.find(';', at), parameters.size());
        const std::string_view parameter = trimmed(parameters.substr(at, end - at));
        if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
            parameter[1] == '=') {
            const std::string_view weight = parameter.substr(2);
            return std::all_of(weight.begin(), weight.end(),
                               [](char c) { return c == '0' || c == '.'; });
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

bool accepts_coding(std::string_view accept_encoding, std::string_view coding) {
    std::optional<bool> named;
    std::optional<bool> any;
    std::size_t at = 0;
    while (at < accept_encoding.size()) {
        const std::size_t end = std::min(accept_encoding.find(',', at), accept_encoding.size());
        const std::string_view item = accept_encoding.substr(at, end - at);
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        const std::string_view name = trimmed(item.substr(0, semicolon));
        // The position is clamped because substr throws when it starts past the end. Without
        // parameters the item counts as taken.
        const bool taken = !weight_is_zero(item.substr(std::min(semicolon + 1, item.size())));
        if (same_letters(name, coding)) named = taken;
        if (name == "*") any = taken;
        at = end + 1;
    }
    // A named coding outranks "*" in any order: "gzip;q=0, *" refuses gzip but takes br. An empty
    // header takes nothing.
    return named.value_or(any.value_or(false));
}

}  // namespace quillory
