#pragma once
// Where a device's slow opening runs: an audio server's handshake or a scan of input devices
// can take a good part of a frame, so it goes to a thread of its own that the owner joins
// before it closes the device. A build without threads (the web's) runs it at once instead;
// its variant of this file is the only change it needs.

#include <functional>
#include <thread>

namespace mb {

void open_off_thread(std::jthread& slot, std::function<void()> open);

}  // namespace mb
