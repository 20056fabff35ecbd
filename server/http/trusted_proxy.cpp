/*
 * Decides which address a request counts as coming from when proxies stand in front. The
 * constructor parses the configured networks into 16-byte bases with prefix lengths, and trusts()
 * compares an address with them bit by bit. client_address() starts at the connection's peer and
 * steps back through the forwarded hops for as long as the current address is trusted.
 */
#include "server/http/trusted_proxy.hpp"

#include <charconv>
#include <stdexcept>

namespace quillory {

namespace {

using boost::asio::ip::address;
using boost::asio::ip::address_v6;

address_v6 as_v6(const address& a) {
    if (a.is_v6()) return a.to_v6();
    return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, a.to_v4());
}

address plain(const address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6());
    return a;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// On failure `out` is overwritten with a default address, so it may be used only after a true
// result.
bool parse_address(std::string_view text, address& out) {
    boost::system::error_code ec;
    out = boost::asio::ip::make_address(std::string(text), ec);
    return !ec;
}

}  // namespace

std::string address_text(const address& a) {
    return plain(a).to_string();
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& networks) {
    for (const std::string& text : networks) {
        const std::size_t slash = text.find('/');
        address base;
        // Without a slash the position is npos and substr takes the whole text, which then keeps
        // the full prefix length of its family.
        if (!parse_address(text.substr(0, slash), base))
            throw std::invalid_argument("--trusted-proxy: " + text + " is not an address/prefix");
        const unsigned family_bits = base.is_v4() ? 32 : 128;
        unsigned bits = family_bits;
        if (slash != std::string::npos) {
            const char* first = text.data() + slash + 1;
            const char* last = text.data() + text.size();
            // "/8x" stops before the end, "/" has no digits and "/-1" is no unsigned number, so
            // all three are refused.
            const auto [end, error] = std::from_chars(first, last, bits);
            if (error != std::errc() || end != last || first == last || bits > family_bits)
                throw std::invalid_argument("--trusted-proxy: bad prefix length in " + text);
        }
        networks_.push_back({as_v6(base).to_bytes(), bits + (128 - family_bits)});
    }
}

bool TrustedProxies::trusts(const address& a) const {
    const address_v6::bytes_type bytes = as_v6(a).to_bytes();
    for (const Network& network : networks_) {
        unsigned bits = network.prefix_bits;
        std::size_t i = 0;
        for (; bits >= 8; bits -= 8, ++i)
            if (bytes[i] != network.base[i]) break;
        // Eight or more bits left means the loop stopped at a byte that differs.
        if (bits >= 8) continue;
        const auto mask = static_cast<unsigned char>(0xFF00u >> bits);
        // The zero test must come first: after a 128-bit prefix i is 16, one past the last byte.
        if (bits == 0 || (bytes[i] & mask) == (network.base[i] & mask)) return true;
    }
    return false;
}

std::string TrustedProxies::client_address(const address& peer,
                                           std::string_view forwarded_for) const {
    address client = peer;
    if (!trusts(peer)) return address_text(client);
    // From the right: each hop was written by the proxy to its right, trusted so far.
    while (!forwarded_for.empty()) {
        const std::size_t comma = forwarded_for.rfind(',');
        const std::string_view hop = trimmed(
            comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
        forwarded_for =
            comma == std::string_view::npos ? std::string_view() : forwarded_for.substr(0, comma);
        address hop_address;
        if (!parse_address(hop, hop_address)) break;
        // Set before the trust test, so when every hop is trusted the leftmost one is the client.
        client = hop_address;
        if (!trusts(client)) break;
    }
    return address_text(client);
}

}  // namespace quillory
