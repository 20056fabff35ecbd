#pragma once
// Pack slugs come from the service and become folder and file names in the per-user data folder.

#include <string>

namespace marbleton {

// A cleaned slug that can name a pack folder: not empty, no "/", "\\" nor "..", and nothing a
// file system or the pack scan reads otherwise (a leading ".", ":", control characters).
bool ql_is_plain_slug(const std::string& slug);

}  // namespace marbleton
