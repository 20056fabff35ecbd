#pragma once
// Where a device's slow opening runs: an audio server's handshake or a scan of input devices
// can take a good part of a frame, so it goes to a thread of its own, which the owner waits for
// before it closes the device. The thread is SDL's: SDL frees what it keeps per thread (its
// error text) when its own threads end, never for others. A build without threads (the web's)
// runs the opening at once instead (device_opener_web.cpp).

#include <functional>

struct SDL_Thread;

namespace mb {

class DeviceOpener {
  public:
    DeviceOpener() = default;
    ~DeviceOpener() { wait(); }
    DeviceOpener(const DeviceOpener&) = delete;
    DeviceOpener& operator=(const DeviceOpener&) = delete;

    void start(std::function<void()> open);  // once; later calls do nothing
    void wait();                             // until the opening has finished

  private:
    static int run(void* self);
    std::function<void()> open_;
    SDL_Thread* thread_ = nullptr;
};

}  // namespace mb
