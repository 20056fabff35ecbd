#pragma once

#include <optional>
#include <string>

namespace quillory {

// A username others will read must look like what it is: no invisible or text-direction
// characters (zero-width space, byte-order mark, right-to-left override, ...) and no mix of
// scripts that imitates another name (a Cyrillic "а" in "ada"). Nullopt when it will do,
// else a sentence a player can read.
std::optional<std::string> username_problem(const std::string& username);

}  // namespace quillory
