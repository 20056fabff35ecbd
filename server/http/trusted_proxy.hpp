#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/address_v6.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// The networks whose X-Forwarded-For the service believes (load balancers, reverse proxies).
// IPv4 networks are kept as IPv4-mapped IPv6 ones, so one comparison serves both families.
class TrustedProxies {
  public:
    TrustedProxies() = default;
    // "10.0.0.0/8", "2001:db8::/32" or a single address; throws std::invalid_argument.
    explicit TrustedProxies(const std::vector<std::string>& networks);

    // The client of a connection from `peer`. Behind trusted proxies: the last hop of
    // X-Forwarded-For (all of its lines, in order) that is not itself a trusted proxy. A hop
    // that is no address ends the walk at the trusted hop after it. From anyone else the header
    // is ignored.
    std::string client_address(const boost::asio::ip::address& peer,
                               std::string_view forwarded_for) const;
    bool trusts(const boost::asio::ip::address& address) const;

  private:
    struct Network {
        boost::asio::ip::address_v6::bytes_type base;
        unsigned prefix_bits;
    };
    std::vector<Network> networks_;
};

// The address as the access log and the rate limiter name it: IPv4-mapped IPv6 as plain IPv4.
std::string address_text(const boost::asio::ip::address& address);

}  // namespace quillory
