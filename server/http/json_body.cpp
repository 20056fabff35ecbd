#include "server/http/json_body.hpp"

#include "server/service_error.hpp"

namespace quillory {

nlohmann::json parse_json_body(const std::string& body, BodyLimits limits) {
    if (body.size() > limits.max_bytes) throw ServiceError(413, "The request is too large.");
    bool too_deep = false;
    // Values past the cap are dropped as they are read, so a hostile body never builds a
    // deep tree; the flag then refuses the whole body.
    const nlohmann::json::parser_callback_t cap = [&](int depth, nlohmann::json::parse_event_t,
                                                      nlohmann::json&) {
        if (depth > limits.max_depth) too_deep = true;
        return !too_deep;
    };
    nlohmann::json parsed = nlohmann::json::parse(body, cap, false);
    if (too_deep) throw ServiceError(400, "The request nests too deeply.");
    if (parsed.is_discarded()) throw ServiceError(400, "The request is not valid JSON.");
    if (!parsed.is_object()) throw ServiceError(400, "The request must be a JSON object.");
    return parsed;
}

}  // namespace quillory
