// Runtime errors: what the boxes say, which error of a statement wins, and how Yes and No
// continue or end the program.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/errors.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "tests/support/box_recorder.h"

namespace gh {
namespace {

// Thrown by the park hook, so a test can catch with EXPECT_THROW the point where the runtime parks
// the thread instead of having that thread really stop.
struct parked {};
void throw_parked() {
    throw parked{};
}

class errors_test : public ::testing::Test {
  protected:
    // Control words are reset before each test so that pending errors, exit requests and stop
    // flags set by an earlier test cannot reach this one.
    void SetUp() override {
        reset_control_words();
        set_park_hook(throw_parked);
    }
    void TearDown() override {
        // The hook is removed and the words reset again, so the throwing hook does not outlive
        // this fixture.
        set_park_hook(nullptr);
        reset_control_words();
    }
    // Records each box the runtime shows and answers it; it answers Yes unless answer is set, as
    // the No test does.
    testing::box_recorder boxes;
};

TEST_F(errors_test, reported_boxes_carry_caption_and_text) {
    struct row {
        int32_t number;
        int32_t line;
        std::string caption;
        std::string text;
    };
    const row rows[] = {
        {5, 47, "Unhandled Error #5", "Line:47\nIllegal function call\nContinue?"},
        {3, 120, "Unhandled Error #3", "Line:120\nRETURN without GOSUB\nContinue?"},
        {77, 1, "Unhandled Error #77", "Line:1\nUnprintable error\nContinue?"},
        {258, 9, "Unhandled Error #258", "Line:9\nInvalid handle\nContinue?"},
        {76, 0, "Unhandled Error #76", "Line:0\nPath not found\nContinue?"},
    };
    // Each error is reported by the check for its line, and a Yes answer clears pending_error, so
    // the next raise is not swallowed by the first-error rule.
    for (const auto& r : rows) {
        raise_error(r.number);
        statement_check(r.line); // the recorder answers Yes
        EXPECT_EQ(shared.pending_error.load(), 0u) << r.number;
    }
    // Boxes are recorded in the order shown, so index i matches rows[i].
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), std::size(rows));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].caption, rows[i].caption);
        EXPECT_EQ(shown[i].text, rows[i].text);
        EXPECT_EQ(shown[i].buttons, box_buttons::yes_no);
    }
}

TEST_F(errors_test, first_error_of_a_statement_wins_and_non_positive_becomes_five) {
    // The second raise is ignored while 5 is pending, and the raise also sets event_pending so the
    // next statement check looks.
    raise_error(5);
    raise_error(6);
    EXPECT_EQ(shared.pending_error.load(), 5u);
    EXPECT_EQ(shared.event_pending.load(), 1);
    statement_check(1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Unhandled Error #5");

    // Zero and negative numbers are stored as 5. pending_error is cleared by hand because no check
    // runs; otherwise the 5 kept by the first-error rule would make the expectation pass whatever
    // n became.
    for (int32_t n : {0, -3}) {
        raise_error(n);
        EXPECT_EQ(shared.pending_error.load(), 5u) << n;
        shared.pending_error = 0;
    }
}

TEST_F(errors_test, statement_check_without_error_shows_nothing) {
    // event_pending set with no pending error is cleared by the check without showing a box.
    shared.event_pending = 1;
    statement_check(12);
    EXPECT_EQ(shared.event_pending.load(), 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(errors_test, no_ends_the_program_without_a_prompt) {
    // After No, exit_requested and bit 0 of threads_stopped are set and the thread is parked,
    // which the hook turns into a throw.
    boxes.answer = box_answer::no;
    raise_error(5);
    EXPECT_THROW(statement_check(3), parked);
    EXPECT_EQ(shared.exit_requested.load(), 1);
    EXPECT_EQ(shared.threads_stopped.load() & 1u, 1u);
}

TEST_F(errors_test, stop_threads_parks_at_the_next_check) {
    shared.stop_threads = 1;
    EXPECT_THROW(statement_check(0), parked);
}

TEST_F(errors_test, alerts_show_their_text_and_number) {
    // Alerts use the caption Alert, and alert_number shows the number as signed decimal text;
    // neither sets a pending error.
    alert_message("Software frame buffer: Failed to find available frame");
    alert_number(-42);
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Alert");
    EXPECT_EQ(shown[0].text, "Software frame buffer: Failed to find available frame");
    EXPECT_EQ(shown[1].text, "-42");
    EXPECT_EQ(shared.pending_error.load(), 0u);
}

TEST(error_messages, table_has_sixty_eight_entries) {
    int count = 0;
    // error_message returns null for numbers without an entry, as 11 shows, so this counts the
    // entries that exist below 1000.
    for (uint32_t n = 0; n < 1000; ++n)
        if (error_message(n)) ++count;
    EXPECT_EQ(count, 68);
    EXPECT_STREQ(error_message(313), "Source and destination memory have been freed");
    EXPECT_EQ(error_message(11), nullptr);
}

// Critical and fatal numbers end the process with exit code 0 and a box.
using errors_death_test = errors_test;

TEST_F(errors_death_test, critical_report_ends_the_process) {
    // The threadsafe style re-executes the test binary to run the dying statement rather than only
    // forking, which suits a process that may have started other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            raise_error(300);
            statement_check(12);
        },
        ::testing::ExitedWithCode(0), "Critical Error #300: Line:12 Memory region out of range");
}

TEST_F(errors_death_test, fatal_numbers_end_the_process_at_once) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // These numbers end the process inside raise_error itself, before any statement check.
    EXPECT_EXIT(raise_error(11), ::testing::ExitedWithCode(0), "Critical Error: Division by zero");
    EXPECT_EXIT(raise_error(505), ::testing::ExitedWithCode(0), "Critical Error #5: Out of memory");
    EXPECT_EXIT(raise_error(257), ::testing::ExitedWithCode(0), "Critical Error #1: Out of memory");
}

} // namespace
} // namespace gh
