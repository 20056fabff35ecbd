/*
 * Translates between Beast's message heads and the plain ApiRequest and ApiResponse that handlers
 * use. A request passes through api_request, which parses the target and headers, and then
 * route_of, which reads the route from the parsed path or query. On the way back answer_head turns
 * a finished answer into a response head. No state is kept between calls.
 */
#include "server/http/api_exchange.hpp"

#include <boost/url/parse.hpp>
#include <string_view>

#include "server/version.hpp"

namespace quillory {

namespace http = boost::beast::http;

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string bearer_token(const ApiRequest& request) {
    const auto found = request.headers.find("authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (found == request.headers.end() || !found->second.starts_with(kBearer)) return {};
    return found->second.substr(kBearer.size());
}

}  // namespace

// Leaves route, body and remote_addr empty, since the head alone does not settle them.
std::optional<ApiRequest> api_request(const http::request_header<>& head) {
    const auto target = boost::urls::parse_origin_form(head.target());
    if (!target) return std::nullopt;
    ApiRequest request;
    request.method = std::string(head.method_string());
    request.path = target->path();
    // The option decodes "+" as a space, and emplace keeps the first value when a key is repeated.
    for (const auto& param : target->params(boost::urls::encoding_opts(true)))
        request.params.emplace(param.key, param.value);
    for (const auto& field : head) {
        // A repeated header becomes one comma-separated value: "a" and then "b" are stored as "a,
        // b".
        auto [at, added] = request.headers.emplace(lower(field.name_string()), field.value());
        if (!added) at->second.append(", ").append(field.value());
    }
    // Must follow the loop, because bearer_token looks up the lower-case name in the finished map.
    request.token = bearer_token(request);
    return request;
}

std::optional<std::string> route_of(const ApiRequest& request, bool query_routes_only) {
    const std::string base = kApiBase;
    // Tested before the path form, which would otherwise take "/index.php" itself for a route.
    if (request.path == base + "/index.php") {
        const auto found = request.params.find("route");
        if (found == request.params.end()) return std::nullopt;
        std::string route = found->second;
        if (!route.starts_with("/")) route.insert(0, "/");
        return route;
    }
    // Cutting off only the base keeps the leading slash, so "/health" comes out the same from
    // either form.
    if (!query_routes_only && request.path.starts_with(base + "/"))
        return request.path.substr(base.size());
    return std::nullopt;
}

http::response_header<> answer_head(const ApiResponse& answer, const AnswerHeaders& extra) {
    http::response_header<> head;
    head.result(static_cast<unsigned>(answer.status));
    head.set(http::field::content_type, answer.content_type);
    head.set(http::field::cache_control, "no-store");
    bool own_cache_control = false;
    for (const auto& [name, value] : answer.headers) {
        if (!own_cache_control && boost::beast::iequals(name, "Cache-Control")) {
            head.erase(http::field::cache_control);
            own_cache_control = true;
        }
        // insert, unlike set, keeps earlier fields of the same name, so an answer may carry
        // several.
        head.insert(name, value);
    }
    // Set after the answer's own headers, so these values replace any of the same name.
    head.set("X-Content-Type-Options", "nosniff");
    if (extra.https) head.set(http::field::strict_transport_security, "max-age=31536000");
    head.set("X-Request-Id", extra.request_id);
    head.set("Server-Timing", "app;dur=" + std::to_string(extra.milliseconds));
    return head;
}

ApiResponse refusal(int status) {
    switch (status) {
        case 404:
            return error_response(404, "There is no such route.");
        case 413:
            return error_response(413, "The request is too large.");
        case 431:
            return error_response(431, "The request's headers are too large.");
        case 501:
            return error_response(501, "The request's transfer coding is not supported.");
        default:
            return error_response(status, "The request could not be read.");
    }
}

}  // namespace quillory
