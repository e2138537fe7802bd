// A clock that moves only when told: sleeps advance it by exactly their length, so a test sees
// every step a timed loop takes. Optionally each sleep also gives up a little real time, for
// tests where another thread must get its turn.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "runtime/platform/clock.h"

namespace gh::testing {

class step_clock final : public platform::clock_source {
  public:
    explicit step_clock(int64_t start_ms = 1000, bool real_pause = false)
        : now_(start_ms), real_pause_(real_pause) {}

    int64_t elapsed_ms() override { return now_.load(); }
    void sleep_ms(int64_t ms) override {
        int64_t longest = longest_sleep_.load();
        while (ms > longest && !longest_sleep_.compare_exchange_weak(longest, ms)) {
        }
        if (ms > 0) now_ += ms;
        const int64_t number = ++sleeps_;
        if (on_sleep) on_sleep(number);
        if (real_pause_) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bool local_ms_since_midnight(uint32_t& ms) override {
        ms = static_cast<uint32_t>((day_ms_at_zero_ + now_.load()) % 86400000);
        return true;
    }

    void advance(int64_t ms) { now_ += ms; }
    // Runs inside every sleep, on the sleeping thread, with the sleep's number (from 1): a test
    // can act at a known point of a timed loop. Set it before the clock is in use.
    std::function<void(int64_t)> on_sleep;
    int64_t sleeps() const { return sleeps_.load(); }
    int64_t longest_sleep() const { return longest_sleep_.load(); }

  private:
    std::atomic<int64_t> now_;
    std::atomic<int64_t> sleeps_{0};
    std::atomic<int64_t> longest_sleep_{0};
    bool real_pause_;
    int64_t day_ms_at_zero_ = 12 * 3600 * 1000;
};

// Installs any clock for the lifetime of the object and restores the system clock after.
class scoped_clock {
  public:
    explicit scoped_clock(platform::clock_source& clock) { platform::set_active_clock(&clock); }
    ~scoped_clock() { platform::set_active_clock(nullptr); }
    scoped_clock(const scoped_clock&) = delete;
    scoped_clock& operator=(const scoped_clock&) = delete;
};

} // namespace gh::testing
