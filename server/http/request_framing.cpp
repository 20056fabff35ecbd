#include "server/http/request_framing.hpp"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/field.hpp>

namespace quillory {

namespace http = boost::beast::http;

int framing_refusal(const http::fields& head, unsigned version) {
    const std::size_t hosts = head.count(http::field::host);
    if (hosts > 1 || (version >= 11 && hosts == 0)) return 400;
    const std::size_t encodings = head.count(http::field::transfer_encoding);
    if (encodings == 0) return 0;
    if (version < 11 || head.count(http::field::content_length) > 0) return 400;
    // Only a lone "chunked": any other coding we cannot undo, so its body has no known end.
    if (encodings > 1) return 501;
    const auto value = head.find(http::field::transfer_encoding)->value();
    return boost::beast::iequals(value, "chunked") ? 0 : 501;
}

int parse_refusal(const boost::system::error_code& error) {
    return error == http::error::header_limit || error == http::error::buffer_overflow ? 431 : 400;
}

}  // namespace quillory
