// The time of day from the clock base, timer_seconds' rounding and errors, and the pacing of
// limit_rate on a clock that moves only by the sleeps it is asked for.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/clocks.h"
#include "tests/support/fake_clock.h"
#include "tests/support/step_clock.h"

namespace gh {
namespace {

constexpr uint32_t hms(int h, int m, int s, int ms = 0) {
    return static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 1000 + ms);
}

class clocks_test : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_control_words();
        reset_limit_rate();
    }
    void TearDown() override { reset_limit_rate(); }
};

struct timer_case {
    const char* name;
    uint32_t time_of_day;
    double accuracy;
    bool has_accuracy;
    double expected;
    uint32_t error;
};

TEST_F(clocks_test, timer_seconds_rounds_to_the_accuracy_and_checks_it) {
    const timer_case cases[] = {
        {"milliseconds", hms(12, 34, 56, 789), 0.001, true, 45296.789, 0},
        // 824402 ticks / 18.2 = 45296.8131..., which single precision holds as 45296.8125.
        {"ticks, single precision", hms(12, 34, 56, 789), 0, false, 45296.8125, 0},
        {"30 s after midnight is 546 ticks", hms(0, 0, 30), 0, false, 30.0, 0},
        {"midnight", 0, 0.001, true, 0.0, 0},
        // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        {"half to even, down", hms(0, 0, 1), 2, true, 0.0, 0},
        {"half to even, up", hms(0, 0, 3), 2, true, 4.0, 0},
        {"half to even, 2.5", hms(0, 0, 5), 2, true, 4.0, 0},
        {"whole seconds", hms(23, 59, 59, 600), 1, true, 86400.0, 0},
        {"accuracy 0", hms(12, 0, 0), 0, true, 0.0, 5},
        {"accuracy -1", hms(12, 0, 0), -1, true, 0.0, 5},
        {"accuracy too fine for 64 bits", hms(12, 0, 0), 1e-300, true, 0.0, 6},
    };
    for (const timer_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_control_words();
        testing::fake_clock clock(0.0, c.time_of_day); // stands still unless advanced
        testing::scoped_clock use(clock);
        init_clock_base();
        EXPECT_DOUBLE_EQ(timer_seconds(c.accuracy, c.has_accuracy), c.expected);
        EXPECT_EQ(shared.pending_error.load(), c.error);
    }
}

TEST_F(clocks_test, time_of_day_follows_the_clock_and_wraps_at_midnight) {
    testing::fake_clock clock(0.0, hms(23, 59, 59, 998));
    testing::scoped_clock use(clock);
    init_clock_base();
    EXPECT_EQ(ms_since_midnight(), hms(23, 59, 59, 998));
    clock.advance(1);
    EXPECT_DOUBLE_EQ(timer_seconds(0.001, true), 86399.999);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(timer_seconds(0.001, true), 0.0);
    // Past 2^32 ms of running the time of day must still be right (50 days and 90 minutes on).
    clock.advance(50LL * 86400000 + hms(1, 30, 0));
    EXPECT_EQ(ms_since_midnight(), hms(1, 30, 0));
}

TEST_F(clocks_test, a_pending_error_makes_timer_and_limiter_return_at_once) {
    testing::step_clock clock;
    testing::scoped_clock use(clock);
    init_clock_base();
    raise_error(7);
    EXPECT_EQ(timer_seconds(0.001, true), 0.0);
    limit_rate(30);
    limit_rate(30);
    EXPECT_EQ(clock.sleeps(), 0);
    EXPECT_EQ(shared.pending_error.load(), 7u);
}

// Returns the clock reading at each return of limit_rate(rate).
std::vector<int64_t> passes(testing::step_clock& clock, double rate, int count) {
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i) {
        limit_rate(rate);
        times.push_back(clock.elapsed_ms());
    }
    return times;
}

// A pass may end up to 1 ms after its grid point (the last sleep is a whole millisecond).
void expect_on_grid(int64_t time, double grid_point) {
    EXPECT_GE(static_cast<double>(time), grid_point);
    EXPECT_LE(static_cast<double>(time), grid_point + 1);
}

TEST_F(clocks_test, limit_rate_returns_on_a_fixed_grid_in_short_sleeps) {
    testing::step_clock clock(1000);
    testing::scoped_clock use(clock);
    const double period = 1000.0 / 30;
    limit_rate(30);
    EXPECT_EQ(clock.elapsed_ms(), 1000); // the first call never waits
    shared.event_pending = 1;
    const std::vector<int64_t> times = passes(clock, 30, 9);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k + 1);
        expect_on_grid(times[k], 1000 + (k + 1) * period);
    }
    EXPECT_LE(clock.longest_sleep(), 9);
    EXPECT_EQ(shared.event_pending.load(), 0); // long waits ran statement_check
}

TEST_F(clocks_test, limit_rate_keeps_the_grid_when_a_little_late_and_restarts_when_very_late) {
    const double period = 1000.0 / 30;
    {
        SCOPED_TRACE("20 ms late");
        testing::step_clock clock(1000);
        testing::scoped_clock use(clock);
        reset_limit_rate();
        passes(clock, 30, 2); // grid points 1000 and 1033.3
        clock.advance(static_cast<int64_t>(period) + 20);
        const int64_t late = clock.elapsed_ms();
        limit_rate(30); // due at 1066.7, called ~20 ms later: no wait
        EXPECT_EQ(clock.elapsed_ms(), late);
        limit_rate(30); // the grid holds: the next pass comes only ~14 ms later
        expect_on_grid(clock.elapsed_ms(), 1000 + 3 * period);
    }
    {
        SCOPED_TRACE("100 ms late");
        testing::step_clock clock(1000);
        testing::scoped_clock use(clock);
        reset_limit_rate();
        passes(clock, 30, 2);
        clock.advance(static_cast<int64_t>(period) + 100);
        const int64_t late = clock.elapsed_ms();
        limit_rate(30); // no wait, and the missed passes are dropped
        EXPECT_EQ(clock.elapsed_ms(), late);
        limit_rate(30);
        expect_on_grid(clock.elapsed_ms(), late + period);
    }
}

TEST_F(clocks_test, a_wake_ends_the_wait_at_once_and_leaves_the_grid) {
    testing::step_clock clock(1000);
    testing::scoped_clock use(clock);
    const double period = 1000.0 / 30;
    std::atomic<uint32_t> word{0};
    limit_rate_or_wake(30, word, 0); // the grid starts at 1000
    clock.advance(10);
    word.store(1); // a change the caller has not seen yet: no wait at all
    limit_rate_or_wake(30, word, 0);
    EXPECT_EQ(clock.elapsed_ms(), 1010);
    EXPECT_EQ(clock.sleeps(), 0);
    // Woken passes do not move the grid; a wait without a change is one sleep to the grid
    // point (and one of a millisecond for its fraction), with the statement check after it.
    shared.event_pending = 1;
    limit_rate_or_wake(30, word, 1);
    expect_on_grid(clock.elapsed_ms(), 1000 + period);
    EXPECT_LE(clock.sleeps(), 2);
    EXPECT_EQ(shared.event_pending.load(), 0);
    limit_rate(30);
    expect_on_grid(clock.elapsed_ms(), 1000 + 2 * period);
}

TEST_F(clocks_test, limit_rate_accepts_periods_up_to_a_minute) {
    struct rate_case {
        double rate;
        uint32_t error;
    };
    const rate_case cases[] = {{1.0 / 60, 0}, {0.01, 5}, {0, 5}, {-30, 5}};
    for (const rate_case& c : cases) {
        SCOPED_TRACE(c.rate);
        reset_control_words();
        reset_limit_rate();
        testing::step_clock clock(1000);
        testing::scoped_clock use(clock);
        limit_rate(c.rate);
        limit_rate(c.rate);
        EXPECT_EQ(shared.pending_error.load(), c.error);
        // An accepted rate waits one whole period; a refused one does not wait at all.
        const int64_t waited = clock.elapsed_ms() - 1000;
        if (c.error == 0) {
            EXPECT_GE(waited, 60000);
            EXPECT_LE(waited, 60001);
        } else {
            EXPECT_EQ(waited, 0);
        }
    }
}

} // namespace
} // namespace gh
