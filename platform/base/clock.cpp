/*
 * Reads the machine's clocks and random source for the system clock, and turns Unix seconds into
 * local text for both clocks. Each local_datetime() hands its own unix_time() to the one
 * formatter, so the manual clock's text follows its simulated time but still depends on the
 * machine's time zone.
 */
#include "platform/base/clock.hpp"

#include <SDL2/SDL.h>

#include <chrono>
#include <ctime>

namespace mb {

std::string Clock::os_name() const {
    return SDL_GetPlatform();
}

SystemClock::SystemClock() : rng_(std::random_device{}()) {}

std::uint64_t SystemClock::ticks_msec() const {
    using namespace std::chrono;
    // Steady time does not jump when the wall clock is set.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t SystemClock::unix_time() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string SystemClock::local_datetime() const {
    return format_local_datetime(unix_time());
}

std::uint32_t SystemClock::random_u32() {
    return static_cast<std::uint32_t>(rng_());
}

std::string ManualClock::local_datetime() const {
    return format_local_datetime(unix_time());
}

std::string format_local_datetime(std::int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // A four-digit year takes 19 characters and the terminator, within the 32 bytes.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace mb
