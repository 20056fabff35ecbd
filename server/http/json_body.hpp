#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace quillory {

struct BodyLimits {
    std::size_t max_bytes;
    int max_depth;
};

// The request body as a JSON object: 413 over the size cap, 400 when it is not JSON, nests
// deeper than the cap or is not an object.
nlohmann::json parse_json_body(const std::string& body, BodyLimits limits);

}  // namespace quillory
