/*
 * Scales real steady time since construction by scale_, adds the advance() offset to get elapsed
 * time, shrinks sleeps by the same factor, and derives the time of day from day_start_ms_ plus
 * that elapsed time.
 */
#include "tests/support/fake_clock.h"

#include <sched.h>
#include <thread>

namespace gh::testing {

fake_clock::fake_clock(double scale, uint32_t time_of_day_ms)
    : start_(std::chrono::steady_clock::now()), scale_(scale), day_start_ms_(time_of_day_ms) {}

int64_t fake_clock::elapsed_ms() {
    const auto real = std::chrono::steady_clock::now() - start_;
    const double real_ms = std::chrono::duration<double, std::milli>(real).count();
    // With scale 1000, 5 real ms read as 5000 ms plus any advance.
    return static_cast<int64_t>(real_ms * scale_) + offset_ms_.load();
}

void fake_clock::sleep_ms(int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / scale_));
}

bool fake_clock::local_ms_since_midnight(uint32_t& ms) {
    const int64_t day = 86400000;
    // The second modulo keeps the result in 0..day-1 when the sum is negative: -100 gives
    // 86399900.
    ms = static_cast<uint32_t>(((day_start_ms_.load() + elapsed_ms()) % day + day) % day);
    return true;
}

void fake_clock::set_time_of_day(uint32_t ms) {
    // Stored relative to elapsed 0, so an immediate read returns ms.
    day_start_ms_ = static_cast<int64_t>(ms) - elapsed_ms();
}

} // namespace gh::testing
