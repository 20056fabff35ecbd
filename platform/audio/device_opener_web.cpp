// The browser build has no threads: the opening runs at once, on the page's only thread. SDL's
// web audio opens without waiting (the browser starts the sound at the player's first touch).

#include "platform/audio/device_opener.hpp"

#include <utility>

namespace mb {

void DeviceOpener::start(std::function<void()> open) {
    if (open_ || !open) return;
    open_ = std::move(open);
    open_();
}

void DeviceOpener::wait() {}

}  // namespace mb
