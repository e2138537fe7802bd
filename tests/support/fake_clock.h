// A clock for tests: time runs `scale` times faster than real time (sleeps shrink to match),
// and advance() jumps it forward. The local time of day is settable.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

#include "runtime/platform/clock.h"

namespace gh::testing {

class fake_clock final : public platform::clock_source {
  public:
    explicit fake_clock(double scale = 1000.0, uint32_t time_of_day_ms = 12 * 3600 * 1000);

    int64_t elapsed_ms() override;
    void sleep_ms(int64_t ms) override;
    bool local_ms_since_midnight(uint32_t& ms) override;

    // Moves the clock forward by ms at once (also the time of day).
    void advance(int64_t ms) { offset_ms_ += ms; }
    // Sets the time of day that corresponds to the current elapsed time.
    void set_time_of_day(uint32_t ms);

  private:
    std::chrono::steady_clock::time_point start_;
    double scale_;
    std::atomic<int64_t> offset_ms_{0};
    std::atomic<int64_t> day_start_ms_{0}; // time of day at elapsed 0
};

// Installs a fake clock for the lifetime of the object and restores the system clock after.
class scoped_fake_clock {
  public:
    explicit scoped_fake_clock(fake_clock& clock) { platform::set_active_clock(&clock); }
    ~scoped_fake_clock() { platform::set_active_clock(nullptr); }
    scoped_fake_clock(const scoped_fake_clock&) = delete;
    scoped_fake_clock& operator=(const scoped_fake_clock&) = delete;
};

} // namespace gh::testing
