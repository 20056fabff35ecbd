#pragma once
// Clocks and system facts. The system clock reads the machine; the manual clock is advanced
// by tests and tools so that timing-dependent rules are tested exactly.

#include <cstdint>
#include <random>
#include <string>

namespace mb {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint64_t ticks_msec() const = 0;    // monotonic
    virtual std::int64_t unix_time() const = 0;      // seconds
    virtual std::string local_datetime() const = 0;  // YYYY-MM-DDTHH:MM:SS
    virtual std::uint32_t random_u32() = 0;
    std::string os_name() const;
};

class SystemClock final : public Clock {
  public:
    SystemClock();
    std::uint64_t ticks_msec() const override;
    std::int64_t unix_time() const override;
    std::string local_datetime() const override;
    std::uint32_t random_u32() override;

  private:
    std::mt19937 rng_;
};

class ManualClock final : public Clock {
  public:
    std::uint64_t ticks_msec() const override { return ticks_ms_; }
    std::int64_t unix_time() const override {
        return unix_start_ + static_cast<std::int64_t>(ticks_ms_ / 1000);
    }
    std::string local_datetime() const override;
    std::uint32_t random_u32() override { return static_cast<std::uint32_t>(rng_()); }

    void advance_msec(std::uint64_t ms) { ticks_ms_ += ms; }
    void set_unix_start(std::int64_t t) { unix_start_ = t; }
    void seed(std::uint32_t s) { rng_.seed(s); }

  private:
    std::uint64_t ticks_ms_ = 1000;
    std::int64_t unix_start_ = 1767225600;  // 2026-01-01T00:00:00Z
    std::mt19937 rng_{12345u};
};

// Formats a Unix time as local YYYY-MM-DDTHH:MM:SS.
std::string format_local_datetime(std::int64_t unix_seconds);

}  // namespace mb
