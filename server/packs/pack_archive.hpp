#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillory {

// A pack's ZIP archive as bytes: read from a file (checked to open as a ZIP), or made from a
// folder with one entry per file, named by its path inside the folder.
std::optional<std::string> read_zip_file(const std::filesystem::path& path, std::string& error);
std::optional<std::string> zip_folder(const std::filesystem::path& folder, std::string& error);
bool is_zip(const std::string& bytes);

}  // namespace quillory
