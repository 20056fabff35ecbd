/*
 * Stateless URL rules over plain strings: one judges an already parsed scheme and host, the other
 * escapes text bytewise.
 */
#include "platform/net/http_url_rules.hpp"

#include <cstdio>
#include <string_view>

#include "platform/net/http_client.hpp"

namespace mb {

bool is_confidential(const std::string& scheme, const std::string& host) {
    // Comparisons are exact, so callers pass lower case and IPv6 without brackets: "[::1]" over
    // http is refused.
    if (scheme == "https") return true;
    return scheme == "http" && (host == "127.0.0.1" || host == "::1" || host == "localhost");
}

std::string HttpClient::percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that byte 0xC3 prints as %C3 rather than sign-extended; a space becomes %20.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace mb
