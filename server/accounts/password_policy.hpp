#pragma once

#include <optional>
#include <string>

namespace quillory {

// What a new password must be: at least 8 characters as the game counts them, at most
// 1 KiB, and not one that cracklib's dictionary and rules find easy to guess. Nullopt when
// the password will do, else a sentence a player can read.
std::optional<std::string> password_problem(const std::string& password);

// Throws std::runtime_error naming the dictionary and the reason when cracklib cannot read
// it, so that a service without one refuses to start rather than fail each registration.
void check_password_dictionary();

}  // namespace quillory
