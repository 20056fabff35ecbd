#pragma once
// Vibration through SDL's haptic API: the first haptic device that can rumble (a phone's or
// tablet's motor, a gamepad's). Looked for off the main thread, since SDL scans the input
// devices; with none found, pulses do nothing. The web build has its own form of the device's
// motor instead (make_device_haptics in sdl_haptics_web.cpp).

#include <atomic>

#include "platform/audio/device_opener.hpp"
#include "platform/audio/haptics.hpp"

struct _SDL_Haptic;

namespace mb {

class SdlHaptics final : public Haptics {
  public:
    SdlHaptics() = default;
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void prepare() override;
    void pulse(float strength, std::uint32_t milliseconds) override;

    enum class State { closed, looking, ready, none };
    State state() const { return state_.load(std::memory_order_acquire); }

  private:
    void open_device();

    _SDL_Haptic* device_ = nullptr;  // set before the state turns ready
    bool subsystem_up_ = false;
    std::atomic<State> state_{State::closed};
    DeviceOpener opener_;
};

}  // namespace mb
