// The countdown text and the seconds left of the allowance, also across midnight.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "game/timed_prompt.h"
#include "runtime/input/clocks.h"
#include "runtime/strings/text_string.h"
#include "tests/support/hosted_runtime.h"

namespace gh {
namespace {

using testing::hosted_options;
using testing::hosted_runtime;

std::string as_string(const text_string* s) {
    return s->length == 0 ? std::string()
                          : std::string(reinterpret_cast<char*>(s->text), s->length);
}

struct countdown_case {
    long double remaining;
    std::string shown; // from column 32 of row 2
};

TEST(countdown, text_for_the_seconds_left) {
    hosted_runtime runtime;
    const int32_t mark = temp_mark();
    for (const countdown_case& c : {
             countdown_case{599.875L, "   9:59.875"},
             countdown_case{125.5L, "   2:05.5"},
             countdown_case{125.0L, "   2:5"},    // a whole number has no point: no zero added
             countdown_case{119.7L, "   1:59.7"}, // just below a whole minute
             countdown_case{60.25L, "   1:.25"},  // below one second: nothing before the point
             countdown_case{600.0L, "  10:0"},
             countdown_case{9.5L, "   0:09.5"},
             countdown_case{0.001L, "   0:.001"},
         }) {
        EXPECT_EQ(as_string(countdown_text(c.remaining)), c.shown) << double(c.remaining);
        release_temporaries(mark, 0);
    }
}

TEST(countdown, whole_minutes_despite_the_clocks_rounding_error) {
    // end_time minus the clock lands a hair beside a whole millisecond; at a whole minute that
    // hair must neither carry the seconds to 60 nor leave a tiny fraction in exponent form.
    hosted_runtime runtime;
    const int32_t mark = temp_mark();
    for (const countdown_case& c : {
             countdown_case{120.0L - 1e-13L, "   2:0"},
             countdown_case{120.0L + 1e-13L, "   2:0"},
             countdown_case{360.0L + 2.842171e-14L, "   6:0"},
             countdown_case{60.0L - 3e-12L, "   1:0"},
             countdown_case{600.0L - 1e-12L, "  10:0"},
             countdown_case{1e-13L, "   0:0"},
             countdown_case{119.9996L, "   2:0"}, // less than half a millisecond: the minute
             countdown_case{120.0004L, "   2:0"},
             countdown_case{119.999L + 1e-13L, "   1:59.999"},
             countdown_case{120.001L - 1e-13L, "   2:.001"},
             countdown_case{59.999L - 1e-13L, "   0:59.999"},
             countdown_case{61.0L - 1e-13L, "   1:1"},
         }) {
        EXPECT_EQ(as_string(countdown_text(c.remaining)), c.shown) << double(c.remaining);
        release_temporaries(mark, 0);
    }
}

TEST(countdown, seconds_text_and_minutes_split) {
    hosted_runtime runtime;
    const countdown_parts parts = split_remaining(119.7L);
    EXPECT_EQ(parts.minutes_left, 1.0f);
    EXPECT_FLOAT_EQ(parts.seconds_left, 59.7f);
    EXPECT_EQ(as_string(seconds_text(5.5f)), "05.5");
    EXPECT_EQ(as_string(seconds_text(10.5f)), "10.5");
    EXPECT_EQ(as_string(seconds_text(7.0f)), "7");
}

class allowance : public ::testing::Test {
  protected:
    // 23:58 when the runtime starts: the allowance runs across midnight.
    hosted_runtime runtime{hosted_options{.clock_scale = 1.0, .time_of_day_ms = 86280000}};

    void SetUp() override {
        reset_game_state();
        game.time_allowed = 600;
        start_allowance();
    }
};

TEST_F(allowance, counts_down_from_the_time_allowed) {
    EXPECT_NEAR(double(seconds_remaining()), 600.0, 1.5);
    // Before midnight nothing is mended: end_time minus the time of day, as it is.
    EXPECT_NEAR(double(seconds_remaining()), game.end_time - timer_seconds(0.001, true), 0.01);
    runtime.clock().advance(61000);
    EXPECT_NEAR(double(seconds_remaining()), 539.0, 1.5);
}

TEST_F(allowance, survives_midnight) {
    EXPECT_GT(game.end_time, 86400.0);              // it runs out tomorrow
    runtime.clock().advance(3 * 60 * 1000 + 30000); // 00:01:30
    EXPECT_LT(timer_seconds(0.001, true), 120.0);
    EXPECT_NEAR(double(seconds_remaining()), 390.0, 1.5);
    const int32_t mark = temp_mark();
    EXPECT_EQ(as_string(countdown_text(seconds_remaining())).substr(0, 5), "   6:");
    release_temporaries(mark, 0);

    runtime.clock().advance(7 * 60 * 1000 + 30000); // 00:09, a minute after it ran out
    EXPECT_NEAR(double(seconds_remaining()), -60.0, 1.5);
    // Waiting a long time on a screen that does not count still ends in a time-out.
    runtime.clock().advance(20LL * 3600 * 1000);
    EXPECT_LT(seconds_remaining(), -70000.0L);
}

TEST(allowance_late, started_just_after_midnight_is_plain) {
    // 00:00:30: the time of day does not wrap during the allowance.
    hosted_runtime runtime{hosted_options{.clock_scale = 1.0, .time_of_day_ms = 30000}};
    reset_game_state();
    game.time_allowed = 600;
    start_allowance();
    EXPECT_NEAR(game.end_time, 630.0, 1.0);
    runtime.clock().advance(599000);
    EXPECT_NEAR(double(seconds_remaining()), 1.0, 0.5);
}

} // namespace
} // namespace gh
