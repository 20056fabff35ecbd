#pragma once
// The engine in a browser page: the canvas window, the page's keyboard, the packaged files
// under /res and the per-user folder kept in IndexedDB (mounted by storage_pre.js before main
// runs), and a frame loop that the browser drives, one frame per display refresh.

#include <functional>
#include <memory>

#include "platform/app/platform.hpp"

namespace mb {

// Where the packaged files lie in the page's file system (tools/build_web.sh puts them there).
inline constexpr const char* kWebResourceDir = "/res";

std::unique_ptr<Platform> create_web_platform();

// Hands the frame loop to the browser and returns at once; the page keeps the platform (and
// whatever the frames use) alive, so they must outlive main(). The page is told of the first
// frame drawn (the loading screen then goes).
void run_in_browser(Platform& platform);

}  // namespace mb
