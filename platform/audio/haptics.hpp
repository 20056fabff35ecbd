#pragma once
// Touch feedback: a vibration of a given strength and length where the device has a motor
// (sdl_haptics.hpp), nothing where it has none. Calls come from the main thread and return at
// once.

#include <cstdint>
#include <memory>

namespace mb {

class Haptics {
  public:
    virtual ~Haptics() = default;
    // Starts looking for a device that can vibrate; pulses before it is found are dropped.
    virtual void prepare() = 0;
    // strength 0..1; a pulse under way is replaced.
    virtual void pulse(float strength, std::uint32_t milliseconds) = 0;
};

class NoHaptics final : public Haptics {
  public:
    void prepare() override {}
    void pulse(float, std::uint32_t) override {}
};

// The device's own motor: SDL's haptic API (sdl_haptics.cpp), or the browser's
// navigator.vibrate in the web build (sdl_haptics_web.cpp).
std::unique_ptr<Haptics> make_device_haptics();

}  // namespace mb
