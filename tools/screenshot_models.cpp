// Plays every catalogue model to completion on the offscreen GL driver and writes a
// screenshot of each finished model, plus one of level 1 mid-build.
//
//   screenshot_models [output folder] [width height [midbuild]]
//   (default docs/screenshots, 540 960; with "midbuild" only the mid-build pictures)

#include <cstdio>
#include <string>

#include "tools/screenshot_run.hpp"

using marbleton::testing::GameHarness;
using marbleton::testing::HarnessOptions;

namespace {

bool save(const std::optional<mb::Image>& frame, const std::filesystem::path& path) {
    return marbleton::tools::save_frame(frame, path);
}

// Lets the pop-in and the picture reveal finish before the picture is taken.
std::optional<mb::Image> settle_and_capture(GameHarness& harness) {
    for (int i = 0; i < 100; ++i) harness.step_frame(1.0f / 60.0f);
    return harness.step_frame(1.0f / 60.0f, true);
}

}  // namespace

int main(int argc, char** argv) {
    const marbleton::tools::ScreenshotRun run(argc, argv);
    const std::filesystem::path& out = run.out;
    const HarnessOptions& options = run.options;
    const std::string& suffix = run.suffix;

    bool ok = true;
    // Mid-build on the two tray styles: level 1 after two steps, and the city block with a
    // piece picked on expert (the tray then shows every type in every colour).
    for (const char* difficulty : {"medium", "expert"}) {
        GameHarness harness(options);
        marbleton::Main& game = harness.game();
        harness.choose_difficulty(difficulty);
        game._start_level(std::string(difficulty) == "medium" ? 1 : 11, true);
        harness.step_frame();
        for (int i = 0; i < 2; ++i) {
            harness.tap_fraction(0.5f, 0.45f);
            harness.step_frame(0.4f);
        }
        // On expert a pick waits for its tap, so the selection shows; on medium it would snap.
        const marbleton::GhostRef next = game._next_unplaced_ghost();
        if (next && std::string(difficulty) == "expert") {
            harness.press_tray(marbleton::Main::_tray_key(next->data.type, next->data.color));
        }
        ok &= save(settle_and_capture(harness),
                   out / ("midbuild_" + std::string(difficulty) + suffix + ".png"));
    }
    if (argc > 4) return ok ? 0 : 1;  // a fourth argument: the mid-build pictures only

    // The menus: Settings, and the Showroom screen with every model finished, then one model
    // orbited in the showroom.
    {
        GameHarness harness(options);
        marbleton::Main& game = harness.game();
        game._show_settings_menu();
        ok &= save(settle_and_capture(harness), out / ("menu_settings" + suffix + ".png"));
        for (const marbleton::ModelDef& model : marbleton::MODELS)
            game.completed_models.push_back(model.id);
        game._show_showroom_menu();
        ok &= save(settle_and_capture(harness), out / ("menu_showroom" + suffix + ".png"));
        game._show_packs_menu();
        ok &= save(settle_and_capture(harness), out / ("menu_packs" + suffix + ".png"));
        game.saved_gallery_paths = {game.background_image_paths.at(0),
                                    game.background_image_paths.at(5)};
        game._show_gallery_menu();
        ok &= save(settle_and_capture(harness), out / ("menu_gallery" + suffix + ".png"));
        game._show_image_preview(game.saved_gallery_paths[1]);
        ok &= save(settle_and_capture(harness), out / ("image_preview" + suffix + ".png"));
        game._close_image_preview();
        game._enter_showroom("fire_truck");
        harness.platform().push_event(mb::TouchDragEvent{0, {100.0f, 400.0f}, {-60.0f, 40.0f}});
        ok &= save(settle_and_capture(harness), out / ("showroom_fire_truck" + suffix + ".png"));
    }

    for (int level = 1; level <= 15; ++level) {
        GameHarness harness(options);
        marbleton::Main& game = harness.game();
        game._start_level(level, true);
        harness.step_frame();
        harness.play_to_completion();
        if (level == 1)
            ok &= save(settle_and_capture(harness), out / ("level01_complete" + suffix + ".png"));
        // The finished model itself, without the panel in front of it.
        game.complete_panel->visible = false;
        game.message_panel->visible = false;
        char name[64];
        std::snprintf(name, sizeof name, "level%02d_%s%s.png", level, game.current_model.id.c_str(),
                      suffix.c_str());
        ok &= save(settle_and_capture(harness), out / name);
    }
    return ok ? 0 : 1;
}
