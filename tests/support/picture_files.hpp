/*
 * Writes small picture and text files for tests, making the folders above them first.
 */
#pragma once
// Real picture files for tests: small PNGs written with the engine's encoder.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/io/png_save.hpp"

namespace marbleton::testing {

inline void write_picture(const std::filesystem::path& file, std::uint8_t red = 200, int width = 4,
                          int height = 4) {
    std::filesystem::create_directories(file.parent_path());
    mb::Image image(width, height);
    // Four bytes a pixel: red, green, blue, alpha. The full alpha makes the picture opaque.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = red;
        image.rgba[i + 1] = 90;
        image.rgba[i + 2] = 40;
        image.rgba[i + 3] = 255;
    }
    mb::save_png(image, file);
}

inline void write_text(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line breaks as given on Windows. The temporary stream closes when the
    // statement ends, so the text can be read back on return.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace marbleton::testing
