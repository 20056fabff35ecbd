#pragma once
// Where a device's slow opening and closing run: an audio server's handshake or a scan of
// input devices can take a good part of a frame, so they go to a thread of their own, which
// the owner waits for before it lets the device go. The thread is SDL's: SDL frees what it
// keeps per thread (its error text) when its own threads end, never for others. A build
// without threads (the web's) runs the job at once instead (device_opener_web.cpp).

#include <functional>

struct SDL_Thread;

namespace mb {

class DeviceOpener {
  public:
    DeviceOpener() = default;
    ~DeviceOpener() { wait(); }
    DeviceOpener(const DeviceOpener&) = delete;
    DeviceOpener& operator=(const DeviceOpener&) = delete;

    // Runs job on a thread of its own, after the previous job has finished.
    void start(std::function<void()> job);
    void wait();  // until the last job has finished

  private:
    static int run(void* self);
    std::function<void()> job_;
    SDL_Thread* thread_ = nullptr;
};

}  // namespace mb
