#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>
#include <string>

#include "server/http/api.hpp"

namespace quillory {

// The API's view of a request head: method, path, query, all headers (names in lower case)
// and the bearer token. nullopt when the target is not a path with an optional query.
std::optional<ApiRequest> api_request(const boost::beast::http::request_header<>& head);

// The route of either URL form: ".../v1/ROUTE" or ".../v1/index.php?route=ROUTE".
std::optional<std::string> route_of(const ApiRequest& request, bool query_routes_only);

// An answer's head: its status, type and headers, "Cache-Control: no-store" unless it sets
// its own, and the headers every answer carries.
struct AnswerHeaders {
    std::string request_id;
    double milliseconds = 0;
    bool https = false;
};
boost::beast::http::response_header<> answer_head(const ApiResponse& answer,
                                                  const AnswerHeaders& extra);

// The answer for a request that never reached a handler: 400, 404, 413, 431, 501.
ApiResponse refusal(int status);

}  // namespace quillory
