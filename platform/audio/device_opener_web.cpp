// The browser build has no threads: the job runs at once, on the page's only thread. SDL's
// web audio opens without waiting (the browser starts the sound at the player's first touch).

#include "platform/audio/device_opener.hpp"

#include <utility>

namespace mb {

void DeviceOpener::start(std::function<void()> job) {
    if (!job) return;
    job_ = std::move(job);
    job_();
}

void DeviceOpener::wait() {}

}  // namespace mb
