/*
 * Parses the text as an address and, for IPv6, clears the low 64 bits before printing it again.
 */
#include "server/http/limit_key.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace quillory {

std::string limit_key(const std::string& address) {
    boost::system::error_code ec;
    const boost::asio::ip::address parsed = boost::asio::ip::make_address(address, ec);
    if (ec || !parsed.is_v6()) return address;
    boost::asio::ip::address_v6::bytes_type bytes = parsed.to_v6().to_bytes();
    // 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::/64.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace quillory
