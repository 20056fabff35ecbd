#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <vector>

namespace quillory {

// Every address `host` names (a literal or a name the resolver knows); throws
// std::runtime_error when it names none.
std::vector<boost::asio::ip::tcp::endpoint> listen_endpoints(const std::string& host, int port);

// Whether each of them is a loopback address: a name that resolves to any other address is
// not loopback, whatever it looks like.
bool all_loopback(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints);

}  // namespace quillory
