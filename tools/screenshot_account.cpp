// Screenshots of the Account screen signed out and signed in and of the Create Account screen,
// on the offscreen GL driver. The service's answers are set as a finished health check would
// leave them, so no service needs to run.
//
//   screenshot_account [output folder] [width height]   (default docs/screenshots, 540 960)

#include "tools/screenshot_run.hpp"

int main(int argc, char** argv) {
    const marbleton::tools::ScreenshotRun run(argc, argv);
    return marbleton::tools::shoot_screens(run, marbleton::tools::is_account_screen) ? 0 : 1;
}
