#pragma once
// Every screen a player can reach, as a name and the steps that open it on a fresh harness.
// The layout invariant test and the screenshot tools walk the same list, so a new screen is
// checked and pictured once it is added here.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/game_harness.hpp"

namespace marbleton::testing {

struct Screen {
    std::string name;  // also the screenshot's file name: <name>_<w>x<h>.png
    std::function<void(GameHarness&)> open;
};

// The window sizes every screen must work at: phones from small to large, and landscape
// windows from a small one to a desktop's full screen.
std::vector<glm::ivec2> supported_window_sizes();

// Build view on each difficulty (each tray style), the completion panel, every menu screen,
// the image preview, the showroom orbit and a long toast. Open them on a harness whose
// resource folder holds the shipped picture packs.
std::vector<Screen> every_screen();

// Lets animations settle so that what is laid out is what a player sees.
void settle(GameHarness& harness, int frames = 30);

}  // namespace marbleton::testing
