#pragma once
// Cross-origin use of the API by a page hosted elsewhere: none unless its origin is listed.

#include <optional>
#include <string>
#include <vector>

#include "server/http/api.hpp"

namespace quillory {

class CorsPolicy {
  public:
    // Origins as "https://host[:port]"; an empty list keeps cross-origin use off.
    explicit CorsPolicy(std::vector<std::string> allowed_origins = {});

    // The answer to a listed origin's preflight (OPTIONS with Access-Control-Request-Method).
    std::optional<ApiResponse> preflight(const ApiRequest& request) const;
    // Lets a listed origin's page read the answer.
    void allow_reading(const ApiRequest& request, ApiResponse& answer) const;

  private:
    bool allows(const ApiRequest& request) const;
    std::vector<std::string> origins_;
};

// "scheme://host[:port]" with nothing after it, in lower case; throws std::invalid_argument.
std::string checked_origin(const std::string& origin);

}  // namespace quillory
