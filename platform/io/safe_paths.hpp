#pragma once
// Reaching names below a root folder without ever following a symbolic link: every part is
// opened relative to its parent's descriptor with O_NOFOLLOW, so a link placed anywhere below
// the root, even while the walk runs, cannot send a write elsewhere. The root itself is opened
// as given: the caller chose it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/unique_fd.hpp"

namespace mb {

// The "/" separated parts of a relative name, or none unless every system the game runs on
// reads it as the same path below its root. Refused: absolute and drive names ("/x", "C:x"),
// backslashes, colons, NULs, and empty, "." or ".." parts.
std::optional<std::vector<std::string>> plain_parts(std::string_view relative);

// An existing folder, links in its path followed.
UniqueFd open_folder(const std::filesystem::path& folder);

// The folder reached by parts from the folder open as from; missing parts are made when create
// is set. Invalid when a part is a link, a file, or cannot be made.
UniqueFd open_folder_below(int from, std::span<const std::string> parts, bool create);

// Creates or truncates the regular file name in the folder open as folder, for writing. A link,
// folder, pipe or device of that name is refused, never opened through.
UniqueFd create_file_in(int folder, const std::string& name);

// Creates a new file named prefix followed by six random letters and digits; *name receives it.
UniqueFd create_temp_file_in(int folder, const std::string& prefix, std::string* name);

bool write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace mb
