/*
 * Chooses who answers a parsed request: the web root, a CORS preflight, the API or a 404.
 */
#include "server/http/dispatch.hpp"

#include <string>
#include <utility>

#include "server/version.hpp"

namespace quillory {

namespace {

bool under_api_base(const std::string& path) {
    const std::string base = kApiBase;
    // The added slash keeps a path that merely begins with the same letters outside the API.
    return path == base || path.starts_with(base + "/");
}

}  // namespace

ApiResponse Dispatcher::answer(const ApiRequest& request, bool api_route) const {
    if (!api_route && web_root_ && !under_api_base(request.path)) return web_root_->answer(request);
    // Comes before handle, so a preflight never reaches a handler.
    if (std::optional<ApiResponse> preflight = api_route ? cors_.preflight(request) : std::nullopt)
        return std::move(*preflight);
    ApiResponse answer =
        api_route ? api_.handle(request) : error_response(404, "There is no such route.");
    cors_.allow_reading(request, answer);
    return answer;
}

}  // namespace quillory
