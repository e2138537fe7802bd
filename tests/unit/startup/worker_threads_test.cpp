// The timer scan and the emulated tick count of the worker threads.
#include <gtest/gtest.h>

#include "runtime/core/shared_words.h"
#include "runtime/startup/worker_threads.h"
#include "tests/support/step_clock.h"

namespace gh {
namespace {

TEST(tick_count, eighteen_point_two_ticks_a_second_since_midnight) {
    struct row {
        uint32_t ms;
        uint32_t ticks;
    };
    for (const row r : {row{0, 0}, row{30000, 546}, row{1000, 18}, row{86399999, 1572479},
                        row{86400000 + 30000, 546}}) {
        EXPECT_EQ(ticks_since_midnight(r.ms), r.ticks) << r.ms;
    }
}

// With no timer on there is nothing to scan until shutdown, which wakes the thread (on the
// system clock its sleep is a wait on a word that shutdown changes); it looks once a second
// all the same, for a request to change the table.
TEST(interval_timers, with_no_timer_on_the_thread_sleeps_until_shutdown) {
    reset_control_words();
    reset_interval_timers();
    testing::step_clock clock(1000);
    clock.on_sleep = [](int64_t sleep) {
        if (sleep == 5) shared.stop_threads = 1;
    };
    testing::scoped_clock use(clock);
    timer_thread_main();
    EXPECT_EQ(clock.sleeps(), 5);
    EXPECT_EQ(clock.elapsed_ms(), 1000 + 5 * 1000) << "every sleep a second, none shorter";
    EXPECT_EQ(shared.threads_stopped.load() & 2, 2);
    reset_control_words();
}

} // namespace
} // namespace gh
