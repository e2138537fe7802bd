#include "runtime/input/clocks.h"

#include <atomic>
#include <cmath>

#include "runtime/core/errors.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/wake_word.h"

namespace gh {

namespace {

constexpr uint32_t ms_per_day = 86400000;

struct clock_state {
    // Written once at start-up before the other threads start; read by the program and
    // display threads afterwards.
    std::atomic<int64_t> clock_base_ms{0};
    std::atomic<uint32_t> day_base_ms{0};
    // limit_rate's reference time; program thread only. 0 means "no pass yet".
    double last_frame_ms = 0;
};

clock_state clocks;

} // namespace

int64_t millisecond_clock() {
    return platform::elapsed_ms();
}

uint32_t clock_base_ms() {
    return clocks.clock_base_ms.load(std::memory_order_relaxed);
}
uint32_t day_base_ms() {
    return clocks.day_base_ms.load(std::memory_order_relaxed);
}

void init_clock_base() {
    // The elapsed clock and the time of day are read at one instant (the same millisecond of
    // the elapsed clock on both sides), so the time of day carries its true fraction of a second
    // without spinning until the calendar second turns.
    platform::clock_source& clock = platform::active_clock();
    uint32_t day_ms = 0;
    int64_t base = 0;
    bool have_day = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        base = clock.elapsed_ms();
        have_day = clock.local_ms_since_midnight(day_ms);
        if (clock.elapsed_ms() == base) break;
    }
    clocks.clock_base_ms = base;
    clocks.day_base_ms = have_day ? day_ms % ms_per_day : 0;
}

uint32_t ms_since_midnight() {
    // Counted in 64 bits: a 32-bit difference wraps after 49.7 days of running and would throw
    // the time of day off by hours. Before that the result is the same.
    const int64_t since_base = millisecond_clock() - clocks.clock_base_ms.load();
    const int64_t day = (since_base + day_base_ms()) % ms_per_day;
    return static_cast<uint32_t>(day < 0 ? day + ms_per_day : day);
}

double timer_seconds(double accuracy, bool has_accuracy) {
    if (error_pending()) return 0;
    double s = ms_since_midnight() / 1000.0;
    double step = 18.2; // the PC's timer ticks per second
    if (has_accuracy) {
        if (accuracy <= 0) {
            raise_error(runtime_error::illegal_function_call);
            return 0;
        }
        step = 1 / accuracy;
    }
    // Rounded under the default mode: halves go to the even neighbour. The whole number must fit
    // a 64-bit integer, signed below zero and unsigned above (a NaN fits nowhere).
    const double whole = std::nearbyint(s * step);
    if (!(whole > -0x1p63 && whole < 0x1p64)) {
        raise_error(runtime_error::overflow);
        s = 0;
    } else if (whole < 0) {
        s = static_cast<double>(static_cast<int64_t>(whole)) / step;
    } else {
        s = static_cast<double>(static_cast<uint64_t>(whole)) / step;
    }
    if (!has_accuracy) s = static_cast<float>(s);
    return s;
}

namespace {

// limit_rate's steps; with a word given, a change of it ends the wait early.
void limit_rate_steps(double rate, const std::atomic<uint32_t>* word, uint32_t seen) {
    if (error_pending()) return;
    if (rate <= 0) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    const double period = 1000 / rate;
    if (period > 60000) {
        raise_error(runtime_error::illegal_function_call);
        return;
    }
    double& last = clocks.last_frame_ms;
    for (;;) {
        const double now = static_cast<double>(millisecond_clock());
        if (last == 0 || last > now) {
            last = now; // first pass, or the clock went back: start the grid here
            return;
        }
        const double elapsed = now - last;
        if (elapsed == period) {
            last += period;
            return;
        }
        if (elapsed > period) {
            // Up to 32 ms late the grid holds and the next pass comes sooner; later than that the
            // missed passes are dropped rather than run in a burst.
            last = elapsed <= period + 32 ? last + period : now;
            return;
        }
        if (word && word->load(std::memory_order_acquire) != seen) return;
        int64_t wait = static_cast<int64_t>(period - elapsed);
        if (wait == 0) wait = 1;
        // Waiting on a word, the whole rest is one sleep: the wake ends it when something
        // arrives, and the statement check follows it (a pause or the end of the program is
        // seen within one pass). Plain sleeps go in steps of at most 9 ms.
        const int64_t step = wait <= 9 || word ? wait : 9;
        if (word)
            platform::wait_for_word_change(*word, seen, step);
        else
            platform::sleep_ms(step);
        if (wait > 9) statement_check(0); // pause, program end and events during long waits
    }
}

} // namespace

void limit_rate(double rate) {
    limit_rate_steps(rate, nullptr, 0);
}

void limit_rate_or_wake(double rate, const std::atomic<uint32_t>& word, uint32_t seen) {
    limit_rate_steps(rate, &word, seen);
}

void reset_limit_rate() {
    clocks.last_frame_ms = 0;
}

} // namespace gh
