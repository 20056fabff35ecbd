#pragma once
// Writes a picture as a PNG file with its alpha channel (screenshots, generated pictures).
// Not atomic: a failed write can leave a partial file.

#include <filesystem>

#include "platform/base/image.hpp"

namespace mb {

// False for an empty image or when the file cannot be written.
bool save_png(const Image& image, const std::filesystem::path& path);

}  // namespace mb
