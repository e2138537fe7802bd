// The millisecond clock, the time of day and the frame limiter.
#pragma once
#include <cstdint>

namespace gh {

int64_t millisecond_clock();
// Records clock_base_ms and day_base_ms (start-up, before the other threads start).
void init_clock_base();
// The clock base (0 until init_clock_base has run).
uint32_t clock_base_ms();
uint32_t day_base_ms();
// Milliseconds since midnight from the clock base.
uint32_t ms_since_midnight();
double timer_seconds(double accuracy, bool has_accuracy);
void limit_rate(double rate);
// Forgets limit_rate's reference time (fresh tests).
void reset_limit_rate();

} // namespace gh
