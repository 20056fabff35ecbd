/*
 * Holds the service's version and the path prefix of its API.
 */
#pragma once

namespace quillory {
inline constexpr const char* kServiceVersion = "1.0.0";
inline constexpr const char* kApiBase = "/quillory/api/v1";
}  // namespace quillory
