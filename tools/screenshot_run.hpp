#pragma once
// What the screenshot tools share: their command line (output folder, window size) and writing
// a captured frame as a PNG.
//
//   <tool> [output folder] [width height ...]   (default docs/screenshots, 540 960)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/io/png_save.hpp"
#include "tests/support/game_harness.hpp"

namespace marbleton::tools {

struct ScreenshotRun {
    std::filesystem::path out;
    testing::HarnessOptions options;
    std::string suffix;  // "_540x960"

    ScreenshotRun(int argc, char** argv) {
        out = argc > 1 ? argv[1] : MARBLETON_SOURCE_DIR "/docs/screenshots";
        options.render = true;
        options.resource_dir = MARBLETON_SOURCE_DIR;  // the shipped picture packs
        if (argc > 3) options.size = {std::atoi(argv[2]), std::atoi(argv[3])};
        std::filesystem::create_directories(out);
        suffix = "_" + std::to_string(options.size.x) + "x" + std::to_string(options.size.y);
    }
};

inline bool save_frame(const std::optional<mb::Image>& frame, const std::filesystem::path& path) {
    if (!frame || !mb::save_png(*frame, path.string())) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

}  // namespace marbleton::tools
