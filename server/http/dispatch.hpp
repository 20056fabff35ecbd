#pragma once
// What the service answers once an HTTP engine has read a request: the API for its routes,
// with the CORS headers for listed origins, and the game's web build for any other path when
// one is served.

#include <optional>

#include "server/http/api.hpp"
#include "server/http/cors.hpp"
#include "server/http/web_root.hpp"

namespace quillory {

class Dispatcher {
  public:
    Dispatcher(Api& api, CorsPolicy cors, std::optional<WebRoot> web_root)
        : api_(api), cors_(std::move(cors)), web_root_(std::move(web_root)) {}

    // `api_route`: the path is one of the API's two URL forms and request.route its route.
    ApiResponse answer(const ApiRequest& request, bool api_route) const;
    // Lets a listed origin's page read an answer that no route gave (the engine's refusals).
    void allow_reading(const ApiRequest& request, ApiResponse& answer) const {
        cors_.allow_reading(request, answer);
    }
    // Paths outside the API may be files to read.
    bool serves_files() const { return web_root_.has_value(); }

  private:
    Api& api_;
    CorsPolicy cors_;
    std::optional<WebRoot> web_root_;
};

}  // namespace quillory
