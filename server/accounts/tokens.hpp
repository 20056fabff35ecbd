#pragma once

#include <string>

namespace quillory {

// A session token: 32 random bytes, sent to the client once as hex. Only its SHA-256
// is stored, so a copy of the database signs nobody in.
std::string new_token();
std::string sha256_hex(const std::string& bytes);
bool same_secret(const std::string& a, const std::string& b);
std::string random_hex(std::size_t bytes);

}  // namespace quillory
