#pragma once
// Owner-only files for secrets. The vault cannot rely on the general file helpers here: their
// temp files get whatever mode the system gives, and a secret must never be readable by
// others, not even for the moment between creation and a chmod.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace mb {

// Writes a mode-0600 temp file beside the target, flushes it, renames it over the target and
// flushes the folder. On failure the target is as it was and the temp file is gone.
bool replace_private_file(const std::filesystem::path& path, std::span<const unsigned char> bytes);

// The whole file, when it is a regular file (a symbolic link is not followed) of at most
// max_bytes.
std::optional<std::vector<unsigned char>> read_private_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes);

}  // namespace mb
