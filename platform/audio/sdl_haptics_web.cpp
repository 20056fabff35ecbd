// Vibration in the browser: navigator.vibrate, where the browser has it (phones' browsers
// mostly; desktop browsers and iOS lack it, and the pulse then does nothing).

#include <emscripten.h>

#include <algorithm>

#include "platform/audio/haptics.hpp"

namespace mb {
namespace {

// clang-format off
EM_JS(void, mb_vibrate, (int milliseconds), {
    if (typeof navigator !== "undefined" && navigator.vibrate) navigator.vibrate(milliseconds);
});
// clang-format on

// A phone's motor has no strength to set: a weak pulse is a shorter one.
class BrowserVibration final : public Haptics {
  public:
    void prepare() override {}
    void pulse(float strength, std::uint32_t milliseconds) override {
        const float scaled = static_cast<float>(milliseconds) * std::clamp(strength, 0.0f, 1.0f);
        mb_vibrate(std::max(1, static_cast<int>(scaled)));
    }
};

}  // namespace

std::unique_ptr<Haptics> make_device_haptics() {
    return std::make_unique<BrowserVibration>();
}

}  // namespace mb
