#pragma once

#include <string>

namespace quillory {

// The name per-address limits count a client under: an IPv4 address as it is, an IPv6 one by
// its /64, the block one household or host is given, so that the 2^64 addresses it may send
// from share one count. Text that is no address is its own key.
std::string limit_key(const std::string& address);

}  // namespace quillory
