// The timed prompt on a real program thread: what the keys make of the command, the echo,
// the countdown and the time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/statement.h"
#include "game/texts.h"
#include "game/timed_prompt.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/key_buffers.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/text_output.h"
#include "runtime/screen/typing_point.h"
#include "tests/support/hosted_runtime.h"
#include "tests/support/screen_text.h"
#include "tests/support/trimmed.h"

namespace gh {
namespace {

using testing::hosted_runtime;
using testing::trimmed;

struct answer {
    std::string text;
    int32_t auto_display; // right after the prompt returned
};

std::mutex answers_mutex;
std::vector<answer> answers;
std::atomic<bool> may_prompt{true};
std::atomic<bool> one_prompt_at_a_time{false}; // each answer then stops the program again

// Holds the program while may_prompt is false; a shutdown ends the wait.
void wait_until_may_prompt() {
    while (!may_prompt) {
        if (shared.stop_threads.load() != 0) park_program_thread();
        platform::sleep_ms(5);
    }
}

// Prompts again and again on row 3 of a cleared screen, recording each command.
void prompt_program() {
    reset_game_state();
    game.time_allowed = 600;
    start_allowance();
    wait_until_may_prompt();
    const statements s;
    for (;;) {
        clear_screen();
        s.end();
        print_newline();
        print_newline();
        s.end();
        print_string(literal("> "));
        s.end();
        const text_string* typed = timed_prompt();
        // Stopped before the answer shows: a test that sees the answer and lets the program go
        // on must not be overtaken by this.
        if (one_prompt_at_a_time) may_prompt = false;
        {
            std::lock_guard lock(answers_mutex);
            answers.push_back(
                {typed->length == 0
                     ? std::string()
                     : std::string(reinterpret_cast<char*>(typed->text), typed->length),
                 shared.auto_display.load()});
        }
        s.end();
        wait_until_may_prompt();
    }
}

std::size_t answer_count() {
    std::lock_guard lock(answers_mutex);
    return answers.size();
}

answer last_answer() {
    std::lock_guard lock(answers_mutex);
    return answers.back();
}

// The time shown on row 2, in seconds; -1 when no countdown is there.
double countdown_seconds(const std::string& row) {
    std::smatch parts;
    if (row.size() < 36 ||
        !std::regex_match(row, parts, std::regex(" {32}[ \\d]{3}:(\\d*\\.?\\d*) *")))
        return -1;
    return std::stoi(row.substr(32, 3)) * 60.0 + std::stod("0" + parts[1].str());
}

class prompt : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            std::lock_guard lock(answers_mutex);
            answers.clear();
        }
        may_prompt = true;
        one_prompt_at_a_time = false;
    }
    void start() { runtime.start(prompt_program); }

    // Types the codes and Enter at the next prompt and returns the command it gave.
    answer enter(const std::vector<int32_t>& codes) {
        const std::size_t before = answer_count();
        EXPECT_TRUE(runtime.wait_for_prompt());
        for (const int32_t code : codes)
            runtime.press(code);
        runtime.press(13);
        EXPECT_TRUE(runtime.wait_until([&] { return answer_count() > before; }));
        return answer_count() > before ? last_answer() : answer{"<none>", -2};
    }

    hosted_runtime runtime;
};

std::vector<int32_t> keys(std::string_view text) {
    std::vector<int32_t> codes;
    for (const char c : text)
        codes.push_back(static_cast<unsigned char>(c));
    return codes;
}

std::vector<int32_t> operator+(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(prompt, keys_make_the_command) {
    start();
    const int32_t left = 0x4B00, f1 = 0x3B00, del = 0x5300, escape = 27, tab = 9, backspace = 8;
    struct typing {
        std::vector<int32_t> codes;
        std::string command;
    };
    for (const typing& t : {
             typing{{}, ""},
             typing{keys("look"), "LOOK"},
             typing{keys("Go North"), "GO NORTH"},
             typing{keys("  go  n "), "  GO  N "}, // blanks stay; trimming is the game's
             typing{keys("a1?b.c") + std::vector{left, f1, del, escape, tab} + keys("-d"), "ABCD"},
             typing{keys("ab") + std::vector{backspace}, "A"},
             typing{std::vector{backspace, backspace} + keys("x"), "X"},
             typing{keys("abc") + std::vector{backspace, backspace, backspace, backspace}, ""},
         }) {
        const answer got = enter(t.codes);
        EXPECT_EQ(got.text, t.command);
        // Automatic display is back on when the prompt returns.
        EXPECT_EQ(got.auto_display, 1);
    }
}

TEST_F(prompt, keys_pressed_before_the_prompt_are_lost) {
    may_prompt = false;
    start();
    runtime.type("quit");
    may_prompt = true;
    EXPECT_EQ(enter({}).text, "");
}

TEST_F(prompt, a_key_pressed_mid_wait_is_read_and_echoed_in_the_same_pass) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    runtime.type("ab");
    ASSERT_TRUE(runtime.wait_for_row(3, "> AB"));
    // Held in the wait between two passes; the ring is empty.
    ASSERT_TRUE(runtime.hold_program());
    ASSERT_TRUE(runtime.step_prompt_pass());
    runtime.inspect([] { EXPECT_EQ(key_hits_waiting(), 0); });

    key_down('c');
    ASSERT_TRUE(runtime.step_prompt_pass());
    EXPECT_EQ(trimmed(runtime.row(3)), "> ABC");
    runtime.inspect([] { EXPECT_EQ(key_hits_waiting(), 0); });

    key_down(13);
    runtime.release_program();
    EXPECT_TRUE(runtime.wait_until([] { return answer_count() == 1; }));
    EXPECT_EQ(last_answer().text, "ABC");
}

TEST_F(prompt, one_pass_takes_every_code_waiting) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    ASSERT_TRUE(runtime.hold_program());
    // 250 keys pressed and released: 500 codes queued at once, as a paste or a flood leaves them.
    std::string letters;
    for (int i = 0; i < 250; ++i)
        letters += static_cast<char>('a' + i % 26);
    runtime.type(letters);
    ASSERT_TRUE(runtime.step_prompt_pass());
    runtime.inspect([] { EXPECT_EQ(key_hits_waiting(), 0); });
    // The echo of all 250: too long for the prompt's row, it starts on the next one.
    std::string shown;
    for (int r = 4; r <= 7; ++r)
        shown += runtime.row(r);
    std::string upper = letters;
    for (char& c : upper)
        c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(trimmed(runtime.row(3)), ">");
    EXPECT_EQ(trimmed(shown), upper);

    // A command typed after the flood is answered by the next pass.
    runtime.type("\b\r");
    ASSERT_TRUE(runtime.step_prompt_pass());
    runtime.release_program();
    EXPECT_TRUE(runtime.wait_until([] { return answer_count() == 1; }));
    EXPECT_EQ(last_answer().text, upper.substr(0, 249));
}

TEST_F(prompt, codes_behind_an_enter_are_typed_ahead_for_the_next_prompt) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    may_prompt = false; // the program stops between the two prompts
    // Typed while the program stands still, so that one pass finds them all.
    ASSERT_TRUE(runtime.hold_program());
    runtime.type("ab\rcd");
    runtime.release_program();
    ASSERT_TRUE(runtime.wait_until([] { return answer_count() == 1; }));
    EXPECT_EQ(last_answer().text, "AB");
    // Behind the Enter the ring still holds its release and the c and d.
    runtime.inspect([] { EXPECT_EQ(key_hits_waiting(), 5); });
    // Keys pressed while no prompt runs are not part of the next command.
    runtime.type("xy");
    may_prompt = true;
    ASSERT_TRUE(runtime.wait_for_row(3, "> CD"));
    runtime.type("e\r");
    EXPECT_TRUE(runtime.wait_until([] { return answer_count() == 2; }));
    EXPECT_EQ(last_answer().text, "CDE");
}

// Two Enters typed ahead: the second command comes from the type-ahead alone, and the codes
// typed between the prompts stay out of both following commands.
TEST_F(prompt, type_ahead_over_two_enters_keeps_only_what_was_typed_ahead) {
    one_prompt_at_a_time = true;
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    ASSERT_TRUE(runtime.hold_program());
    runtime.type("ab\rcd\ref");
    runtime.release_program();
    ASSERT_TRUE(runtime.wait_until([] { return answer_count() == 1; }));
    EXPECT_EQ(last_answer().text, "AB");

    runtime.type("xy"); // between the prompts
    may_prompt = true;
    ASSERT_TRUE(runtime.wait_until([] { return answer_count() == 2; }));
    EXPECT_EQ(last_answer().text, "CD");

    runtime.type("zw"); // between the prompts again
    may_prompt = true;
    ASSERT_TRUE(runtime.wait_for_row(3, "> EF"));
    runtime.type("g\r");
    ASSERT_TRUE(runtime.wait_until([] { return answer_count() == 3; }));
    EXPECT_EQ(last_answer().text, "EFG");
}

TEST_F(prompt, screen_while_typing) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    runtime.type("look");
    ASSERT_TRUE(runtime.wait_for_row(3, "> LOOK"));
    ASSERT_TRUE(runtime.hold_program());
    // The countdown from column 32 of row 2: minutes in three columns, a colon, the seconds.
    const std::string countdown = runtime.row(2);
    EXPECT_EQ(countdown.substr(0, 32), std::string(32, ' '));
    EXPECT_TRUE(std::regex_match(trimmed(countdown.substr(31)), std::regex("   9:5\\d(\\.\\d+)?")))
        << countdown;
    // The frames are the prompt's own: automatic display is off between its passes.
    EXPECT_EQ(shared.auto_display.load(), 0);
    // Page 1 keeps the screen as the prompt found it: no countdown, no echo.
    EXPECT_EQ(trimmed(testing::screen_row(2, 1)), "");
    EXPECT_EQ(trimmed(testing::screen_row(3, 1)), ">");
    runtime.release_program();

    // The countdown goes down.
    const double then = countdown_seconds(countdown);
    EXPECT_GT(then, 590);
    runtime.clock().advance(20000);
    EXPECT_TRUE(runtime.wait_until([&] {
        const double now = countdown_seconds(runtime.row(2));
        return now > 0 && now <= then - 20;
    })) << runtime.row(2);
}

TEST_F(prompt, a_command_too_long_for_the_row_starts_on_the_next) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    runtime.type(std::string(78, 'a'));
    ASSERT_TRUE(runtime.wait_for_row(3, "> " + std::string(78, 'A')));
    runtime.type("b");
    ASSERT_TRUE(runtime.wait_for_row(4, std::string(78, 'A') + "B"));
    EXPECT_EQ(trimmed(runtime.row(3)), ">");
    // Typing goes on after the echo, where it wrapped to.
    EXPECT_TRUE(runtime.wait_until([] {
        const typing_point at = current_typing_point();
        return at.row == 4 && at.column == 80;
    })) << current_typing_point().row
        << "," << current_typing_point().column;
    runtime.type("\r");
    EXPECT_TRUE(runtime.wait_until([] { return answer_count() == 1; }));
    EXPECT_EQ(last_answer().text, std::string(78, 'A') + "B");
}

TEST_F(prompt, running_out_of_time_ends_the_program) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    runtime.type("loo");
    ASSERT_TRUE(runtime.wait_for_row(3, "> LOO"));
    runtime.clock().advance(600 * 1000);
    ASSERT_TRUE(runtime.wait_for_row(25, "Press any key to continue"));
    std::vector<std::string> expected(25, "");
    expected[0] = texts::time_out;
    expected[24] = "Press any key to continue";
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(trimmed(runtime.row(r)), expected[r - 1]) << r;
    EXPECT_EQ(answer_count(), 0u);
    EXPECT_EQ(current_typing_point().row, 0)
        << "the cursor stays at the echo, not the closing prompt";

    ASSERT_TRUE(runtime.wait_until_waiting_for_key());
    EXPECT_FALSE(runtime.finished());
    runtime.press('x');
    EXPECT_TRUE(runtime.wait_finished());
    EXPECT_EQ(shared.exit_requested.load(), 1);
}

// Pause holds the program, not the allowance: the time left is the time of day against the
// end time, so a minute's pause comes back as a minute off the countdown.
TEST_F(prompt, the_countdown_runs_on_while_pause_holds_the_program) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    const double before = countdown_seconds(runtime.row(2));
    ASSERT_GT(before, 500) << runtime.row(2);
    runtime.press(key_code::pause);
    ASSERT_TRUE(runtime.wait_until([] { return shared.paused.load() != 0; }));
    // Read at a sleep after the pause took hold: the program prints nothing more until the
    // statement check that holds it.
    const std::string held = runtime.row(2);
    runtime.clock().advance(60 * 1000);
    ASSERT_TRUE(runtime.wait_for_polls(10));
    EXPECT_EQ(runtime.row(2), held) << "the program went on during the pause";
    runtime.press('x'); // ends the pause, and is swallowed
    ASSERT_TRUE(runtime.wait_until([&] {
        const double now = countdown_seconds(runtime.row(2));
        return now >= 0 && now <= before - 60;
    })) << runtime.row(2);
    EXPECT_EQ(trimmed(runtime.row(3)), ">");
}

// Pass by pass, with the program held between passes: every pass that finds time left shows
// the countdown, the last minute's included, and the first that finds none shows the time-out.
TEST_F(prompt, the_time_out_comes_with_the_first_pass_that_finds_no_time_left) {
    start();
    ASSERT_TRUE(runtime.wait_for_prompt());
    // Past the first pass, whose display waits for the display pump: from the second on, a
    // held pass sleeps only until the next one is due.
    const std::string first_countdown = runtime.row(2);
    ASSERT_TRUE(runtime.wait_until([&] { return runtime.row(2) != first_countdown; }));
    ASSERT_TRUE(runtime.hold_program());
    // While held the clock stands still, so this is what the pass before the hold found. Read
    // here, not through inspect: the program writes nothing the reading needs while it is held,
    // and the clock cannot be read from inside a hold's look.
    const auto seconds_left = [] { return seconds_remaining(); };
    const auto leave = [&](long double seconds) {
        runtime.clock().advance(std::llround((seconds_left() - seconds) * 1000));
    };

    leave(59.9L); // the minutes show 0 from here on
    ASSERT_TRUE(runtime.step_prompt_pass());
    long double left = seconds_left();
    ASSERT_GT(left, 59.0L);
    EXPECT_NE(trimmed(runtime.row(1)), texts::time_out) << double(left);
    EXPECT_NEAR(countdown_seconds(runtime.row(2)), double(left), 0.002) << runtime.row(2);

    leave(0.25L); // a few passes of a thirtieth of a second each
    for (int pass = 0; pass < 200; ++pass) {
        ASSERT_TRUE(runtime.step_prompt_pass()) << pass;
        left = seconds_left();
        if (left <= 0) break;
        EXPECT_NE(trimmed(runtime.row(1)), texts::time_out) << double(left);
        EXPECT_NEAR(countdown_seconds(runtime.row(2)), double(left), 0.002) << runtime.row(2);
    }
    ASSERT_LE(left, 0.0L) << "the passes stopped coming";
    // The pass cleared the screen for the time-out instead of showing a countdown.
    EXPECT_EQ(countdown_seconds(runtime.row(2)), -1) << runtime.row(2);
    runtime.release_program();
    EXPECT_TRUE(runtime.wait_for_row(1, texts::time_out));
    EXPECT_TRUE(runtime.wait_for_row(25, "Press any key to continue"));
    EXPECT_EQ(answer_count(), 0u);
}

} // namespace
} // namespace gh
