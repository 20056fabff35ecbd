// Screenshots on the offscreen GL driver: every screen of the shared screen list but the
// account screens (build view on each difficulty, completion panel, menus, preview, showroom,
// toast), then every catalogue model played to completion.
//
//   screenshot_models [output folder] [width height [midbuild]]
//   (default docs/screenshots, 540 960; with "midbuild" only the mid-build pictures)

#include <cstdio>
#include <string>

#include "tools/screenshot_run.hpp"

int main(int argc, char** argv) {
    using namespace marbleton::tools;
    const ScreenshotRun run(argc, argv);
    if (argc > 4) {  // a fourth argument: the mid-build pictures only
        return shoot_screens(run,
                             [](const std::string& name) { return name.starts_with("midbuild_"); })
                   ? 0
                   : 1;
    }
    bool ok = shoot_screens(run, [](const std::string& name) { return !is_account_screen(name); });

    for (int level = 1; level <= 15; ++level) {
        marbleton::testing::GameHarness harness(run.options);
        finish_level_uncovered(harness, level);
        const marbleton::Main& game = harness.game();
        char name[64];
        std::snprintf(name, sizeof name, "level%02d_%s%s.png", level, game.current_model.id.c_str(),
                      run.suffix.c_str());
        ok &= save_frame(settle_and_capture(harness), run.out / name);
    }
    return ok ? 0 : 1;
}
