/*
 * Turns a host and port into the distinct endpoints to listen on, and tells whether a list of
 * endpoints stays within loopback.
 */
#include "server/http/listen_address.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <stdexcept>

namespace quillory {

std::vector<boost::asio::ip::tcp::endpoint> listen_endpoints(const std::string& host, int port) {
    // Nothing runs this context: the resolver needs one to exist, but the synchronous resolve
    // works in the calling thread.
    boost::asio::io_context context;
    boost::asio::ip::tcp::resolver resolver(context);
    boost::system::error_code ec;
    // The port is passed as digits, so numeric_service spares a lookup of service names.
    const auto results = resolver.resolve(
        host, std::to_string(port),
        boost::asio::ip::resolver_base::passive | boost::asio::ip::resolver_base::numeric_service,
        ec);
    if (ec || results.empty())
        throw std::runtime_error("cannot resolve " + host + ": " +
                                 (ec ? ec.message() : std::string("no address")));
    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    for (const auto& result : results)  // a name listed twice in the hosts file comes twice
        if (std::find(endpoints.begin(), endpoints.end(), result.endpoint()) == endpoints.end())
            endpoints.push_back(result.endpoint());
    return endpoints;
}

bool all_loopback(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints) {
    for (const auto& endpoint : endpoints) {
        auto address = endpoint.address();
        if (address.is_v6() && address.to_v6().is_v4_mapped())
            address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
        if (!address.is_loopback()) return false;
    }
    // An empty list passes the loop untested, so it is answered as not loopback.
    return !endpoints.empty();
}

}  // namespace quillory
