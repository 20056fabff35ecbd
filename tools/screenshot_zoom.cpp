// Finished tall models zoomed out as far as the wheel goes, where their tops come into view,
// and the shared faces of their overlapping bricks show at a distance.
//
//   screenshot_zoom [output folder] [width height]   (default docs/screenshots, 540 960)

#include "tools/screenshot_run.hpp"

using marbleton::testing::GameHarness;

int main(int argc, char** argv) {
    const marbleton::tools::ScreenshotRun run(argc, argv);
    bool ok = true;
    // Duck, tree, boat, house, fire truck and copter.
    for (int level : {1, 4, 5, 6, 7, 8}) {
        GameHarness harness(run.options);
        marbleton::tools::finish_level_uncovered(harness, level);
        const marbleton::Main& game = harness.game();
        const glm::vec2 centre = harness.platform().viewport_size() * glm::vec2(0.5f, 0.45f);
        harness.platform().push_event(mb::MouseWheelEvent{centre, {0.0f, -20.0f}});
        for (int i = 0; i < 100; ++i) harness.step_frame(1.0f / 60.0f);
        ok &= marbleton::tools::save_frame(
            harness.step_frame(1.0f / 60.0f, true),
            run.out / (game.current_model.id + "_zoomed_out" + run.suffix + ".png"));
    }
    return ok ? 0 : 1;
}
