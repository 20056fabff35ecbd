#pragma once

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/fields.hpp>
#include <boost/system/error_code.hpp>

namespace quillory {

// The refusal (an HTTP status, then the connection closes) of a request head that the parser
// took but whose framing or Host is wrong; 0 when it may go on. A message with two readings
// must never reach a handler: a proxy in front might read it the other way.
int framing_refusal(const boost::beast::http::fields& head, unsigned version);

// The status answering a head the parser refused (431 for too large, else 400).
int parse_refusal(const boost::system::error_code& error);

}  // namespace quillory
