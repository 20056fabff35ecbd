#include "platform/audio/device_opener.hpp"

#include <SDL2/SDL_thread.h>

#include <utility>

namespace mb {

void DeviceOpener::start(std::function<void()> job) {
    if (!job) return;
    wait();
    job_ = std::move(job);
    thread_ = SDL_CreateThread(&DeviceOpener::run, "mb-device-open", this);
    if (!thread_) job_();  // no thread to be had: run it here rather than never
}

int DeviceOpener::run(void* self) {
    static_cast<DeviceOpener*>(self)->job_();
    return 0;
}

void DeviceOpener::wait() {
    if (!thread_) return;
    SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
}

}  // namespace mb
