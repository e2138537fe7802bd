// The millisecond clock, the time of day and the frame limiter.
#pragma once
#include <atomic>
#include <cstdint>

namespace gh {

// Real time since the process started (any thread).
int64_t millisecond_clock();
// Records clock_base_ms and day_base_ms (start-up, before the other threads start).
void init_clock_base();
// The clock base (0 until init_clock_base has run).
uint32_t clock_base_ms();
uint32_t day_base_ms();
// Milliseconds since midnight from the clock base (any thread).
uint32_t ms_since_midnight();
// Program thread: seconds since midnight quantised to accuracy (18.2 ticks a second without).
double timer_seconds(double accuracy, bool has_accuracy);
// Program thread: returns when the next pass of rate passes a second is due.
void limit_rate(double rate);
// limit_rate whose wait also ends as soon as the word no longer holds `seen` (another thread
// changed it and woke its waiters); it waits in one sleep instead of 9 ms steps, with the
// statement check after it. A pass brought forward that way leaves the grid where it was, so
// the passes that were due anyway still come on time and no more often.
void limit_rate_or_wake(double rate, const std::atomic<uint32_t>& word, uint32_t seen);
// Forgets limit_rate's reference time (fresh tests).
void reset_limit_rate();

} // namespace gh
