// Clocks and sleeps. All timing in the runtime goes through the active clock source, so that
// tests can run the runtime on a fake clock whose sleeps advance it instantly.
#pragma once
#include <cstdint>

namespace gh::platform {

class clock_source {
  public:
    virtual ~clock_source() = default;
    // Real time since the process started, in milliseconds; monotonic, counts while asleep.
    virtual int64_t elapsed_ms() = 0;
    // Sleeps the calling thread; 0 only yields the processor.
    virtual void sleep_ms(int64_t ms) = 0;
    // Local time of day now, in milliseconds since midnight. False when it is not available.
    virtual bool local_ms_since_midnight(uint32_t& ms) = 0;
};

// The real clock: steady_clock since process start, CLOCK_REALTIME + localtime_r.
clock_source& system_clock();

// The clock the runtime uses; the system clock unless a test installed another.
clock_source& active_clock();
void set_active_clock(clock_source* source); // nullptr restores the system clock

inline int64_t elapsed_ms() {
    return active_clock().elapsed_ms();
}
inline void sleep_ms(int64_t ms) {
    active_clock().sleep_ms(ms);
}
inline void yield_processor() {
    active_clock().sleep_ms(0);
}

} // namespace gh::platform
