#pragma once
// What the screenshot tools share: their command line (output folder, window size), writing
// a captured frame as a PNG, and picturing the screens of the shared screen list.
//
//   <tool> [output folder] [width height ...]   (default docs/screenshots, 540 960)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/io/png_save.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/screens.hpp"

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

// Lets the pictures arrive and the pop-in and the picture reveal finish, then captures the
// frame.
inline std::optional<mb::Image> settle_and_capture(testing::GameHarness& harness) {
    harness.finish_pictures();
    testing::settle(harness, 100);
    return harness.step_frame(1.0f / 60.0f, true);
}

// Each screen of the shared list that `wanted` names, opened on a fresh game and written as
// <screen><suffix>.png.
// A level played to completion, shown without the panels in front of the finished model.
inline void finish_level_uncovered(testing::GameHarness& harness, int level) {
    Main& game = harness.game();
    game._start_level(level, true);
    harness.step_frame();
    harness.play_to_completion();
    game.complete_panel->visible = false;
    game.message_panel->visible = false;
}

inline bool shoot_screens(const ScreenshotRun& run,
                          const std::function<bool(const std::string&)>& wanted) {
    bool ok = true;
    for (const testing::Screen& screen : testing::every_screen()) {
        if (!wanted(screen.name)) continue;
        testing::GameHarness harness(run.options);
        screen.open(harness);
        ok &=
            save_frame(settle_and_capture(harness), run.out / (screen.name + run.suffix + ".png"));
    }
    return ok;
}

inline bool is_account_screen(const std::string& name) {
    return name.starts_with("menu_account") || name.starts_with("menu_create_account");
}

}  // namespace marbleton::tools
