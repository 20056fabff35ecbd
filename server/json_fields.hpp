#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/service_error.hpp"

namespace quillory {

// Members of a request body. A member of the wrong type is a 400, never a guess.
inline std::string text_member(const nlohmann::json& body, const char* name, bool required) {
    const auto found = body.find(name);
    if (found == body.end()) {
        if (required) throw ServiceError(400, std::string("Missing ") + name + ".");
        return {};
    }
    if (!found->is_string()) throw ServiceError(400, std::string(name) + " must be text.");
    return found->get<std::string>();
}

}  // namespace quillory
