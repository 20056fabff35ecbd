#pragma once
// What both forms of the HTTP client (libcurl's and the browser's) decide alike about URLs,
// once each has parsed the URL its own way.

#include <string>

namespace mb {

// HTTPS, or plain HTTP to the loopback host: where secrets may travel.
bool is_confidential(const std::string& scheme, const std::string& host);

}  // namespace mb
