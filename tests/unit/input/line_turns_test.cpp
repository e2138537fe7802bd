// The turns of a front-end that takes lines: which look at the program and the input leads to what,
// and a whole game's waits played through in order.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/input/line_turns.h"

namespace gh {
namespace {

using kind = key_wait_kind;

// Builds the program's side of a turn: a wait of kind k and its number, whether the typing point
// is set, how many key-hit codes are queued, and whether a press is waiting unread. The same
// number is reused while the front-end looks at one wait more than once.
program_look waiting(kind k, uint32_t number, bool typing = false, int32_t hits = 0,
                     bool press = false) {
    program_look look;
    look.wait = {k, number};
    look.typing = typing;
    look.hits_waiting = hits;
    look.press_waiting = press;
    return look;
}

// The three flags read as: a line is ready, that line is empty, and the input has ended. They are
// ordered as the four constants below use them.
constexpr input_look no_input{};
constexpr input_look a_line{true, false, false};
constexpr input_look an_empty_line{true, true, false};
constexpr input_look input_ended{false, false, true};

// Asks for the next turn and does it, as the front-end would.
turn take(line_turns& turns, const program_look& look, const input_look& input,
          bool new_rows = true) {
    // done is called only for a real turn, so a look that leads to nothing leaves the state as it
    // was. new_rows is passed on to done; the game test passes false throughout, while the
    // new-screen test passes true.
    const turn t = turns.next(look, input);
    if (t != turn::nothing) turns.done(t, look, new_rows);
    return t;
}

TEST(line_turns, each_look_at_a_fresh_front_end_leads_to) {
    const struct {
        const char* name;
        program_look look;
        input_look input;
        turn expected;
    } cases[] = {
        {"a program not waiting: nothing", waiting(kind::none, 3), a_line, turn::nothing},
        {"a prompt: it is shown first", waiting(kind::key_hit, 1, true), a_line, turn::show_prompt},
        {"any other wait: its screen first", waiting(kind::key_press, 1), a_line,
         turn::show_screen},
        {"a prompt before its first pass sets the typing point: nothing yet",
         waiting(kind::key_hit, 1), input_ended, turn::nothing},
        {"a pause: a screen", waiting(kind::pause, 1), no_input, turn::show_screen},
    };
    // Each case gets a new line_turns, so no earlier turn colours the first answer. A key_hit wait
    // without typing set gives nothing even when the input has ended.
    for (const auto& c : cases) {
        line_turns turns;
        EXPECT_EQ(turns.next(c.look, c.input), c.expected) << c.name;
    }
}

TEST(line_turns, at_a_shown_prompt_a_line_is_typed_an_empty_one_asks_the_time_the_end_ends) {
    const struct {
        const char* name;
        input_look input;
        turn expected;
    } cases[] = {
        {"no line yet", no_input, turn::nothing},
        {"a line", a_line, turn::type_line},
        {"an empty line", an_empty_line, turn::tell_time},
        {"the input ended", input_ended, turn::end},
    };
    for (const auto& c : cases) {
        line_turns turns;
        // The prompt is shown with no input first. The next pass then carries a new number with
        // typing still set, and the case's input decides the turn.
        ASSERT_EQ(take(turns, waiting(kind::key_hit, 5, true), no_input), turn::show_prompt);
        // The prompt's next pass is another wait: still the same prompt.
        EXPECT_EQ(turns.next(waiting(kind::key_hit, 6, true), c.input), c.expected) << c.name;
    }
}

TEST(line_turns, a_wait_for_a_key_takes_one_line_and_is_answered_once) {
    const struct {
        const char* name;
        program_look look;
        input_look input;
        turn expected;
    } cases[] = {
        {"a key press, a line", waiting(kind::key_press, 7), a_line, turn::answer_line},
        {"an empty line answers too", waiting(kind::key_press, 7), an_empty_line,
         turn::answer_line},
        {"no line yet", waiting(kind::key_press, 7), no_input, turn::nothing},
        {"the input ended", waiting(kind::key_press, 7), input_ended, turn::end},
        {"a press on its way", waiting(kind::key_press, 7, false, 0, true), a_line, turn::nothing},
        {"a key down", waiting(kind::key_down, 7), a_line, turn::answer_line},
        {"a pause takes no line", waiting(kind::pause, 7), a_line, turn::nothing},
        {"a pause ends with the input", waiting(kind::pause, 7), input_ended, turn::end},
    };
    // A wait's first turn is its screen, whatever the input. Only the second look, with the case's
    // input, is the one tested.
    for (const auto& c : cases) {
        line_turns turns;
        ASSERT_EQ(take(turns, c.look, no_input), turn::show_screen) << c.name;
        EXPECT_EQ(take(turns, c.look, c.input), c.expected) << c.name;
        // After answer_line, the same wait offered another line gives nothing, so one wait
        // consumes at most one line.
        if (c.expected == turn::answer_line) {
            EXPECT_EQ(turns.next(c.look, a_line), turn::nothing) << c.name << ": answered twice";
        }
    }
}

// The waits of a game in the order the game makes them, as the front-end sees them.
TEST(line_turns, a_game_played_through_its_waits) {
    // One line_turns is shared by every step, so each expected turn depends on all the steps
    // before it. Reordering or removing a step changes what the later ones expect.
    line_turns turns;
    struct step {
        const char* what;
        program_look look;
        input_look input;
        turn expected;
    };
    // Two things in these steps yield nothing: a prompt whose hits are still queued after a typed
    // line, and a key_hit wait without typing. A key_down answered and then followed by a
    // key_press on the same screen gets answer_again, not a fresh line.
    const std::vector<step> steps = {
        {"the introduction waits for a key", waiting(kind::key_press, 1), a_line,
         turn::show_screen},
        {"a line answers it", waiting(kind::key_press, 1), a_line, turn::answer_line},
        {"the prompt, its Enter's codes not yet dropped", waiting(kind::key_hit, 2, true, 2),
         a_line, turn::show_prompt},
        {"LOOK typed", waiting(kind::key_hit, 3, true), a_line, turn::type_line},
        {"the old prompt before it takes the line", waiting(kind::key_hit, 4, true, 10), a_line,
         turn::nothing},
        {"the old prompt on its way out: the release behind the Enter",
         waiting(kind::key_hit, 5, true, 1), a_line, turn::nothing},
        {"the exits screen", waiting(kind::key_press, 6, false, 1), a_line, turn::show_screen},
        {"answered", waiting(kind::key_press, 6, false, 1), a_line, turn::answer_line},
        {"its press not yet read", waiting(kind::key_press, 7, false, 3, true), a_line,
         turn::show_screen},
        {"...and then read: the wait is over", waiting(kind::none, 7, false, 3), a_line,
         turn::nothing},
        {"the next prompt's first wait, before its typing point, the old codes dropped",
         waiting(kind::key_hit, 8), a_line, turn::nothing},
        {"its second, the typing point set", waiting(kind::key_hit, 9, true), a_line,
         turn::show_prompt},
        {"HELP typed", waiting(kind::key_hit, 10, true), a_line, turn::type_line},
        {"the help screen waits for a key down", waiting(kind::key_down, 11, false, 1), a_line,
         turn::show_screen},
        {"a line answers it", waiting(kind::key_down, 11, false, 1), a_line, turn::answer_line},
        {"then for a press, on the same screen", waiting(kind::key_press, 12, false, 3), a_line,
         turn::show_screen},
        {"the same line answers that", waiting(kind::key_press, 12, false, 3), a_line,
         turn::answer_again},
        {"the prompt after", waiting(kind::key_hit, 13, true), no_input, turn::show_prompt},
        {"the input ends", waiting(kind::key_hit, 14, true), input_ended, turn::end},
        {"nothing after the end", waiting(kind::key_press, 15), a_line, turn::nothing},
    };
    // With new_rows false, done is never told of new rows. That is what lets the key_press after
    // the help screen's key_down be answered again from the same line.
    for (const step& s : steps)
        ASSERT_EQ(take(turns, s.look, s.input, false), s.expected) << s.what;
}

// This is the counterpart of the game's answer_again step. When done is told new rows were drawn,
// the key_press wait shows its screen and then waits for a line of its own.
TEST(line_turns, a_press_wait_after_a_key_down_on_a_new_screen_takes_a_line_of_its_own) {
    line_turns turns;
    take(turns, waiting(kind::key_down, 1), no_input);
    ASSERT_EQ(take(turns, waiting(kind::key_down, 1), a_line), turn::answer_line);
    ASSERT_EQ(take(turns, waiting(kind::key_press, 2), a_line, true), turn::show_screen);
    // With no input the turn is nothing. The line that answered the key_down is not reused here.
    EXPECT_EQ(turns.next(waiting(kind::key_press, 2), no_input), turn::nothing);
}

} // namespace
} // namespace gh
