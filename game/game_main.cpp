#include "game/game_main.h"

#include <array>
#include <string_view>

#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/statement.h"
#include "game/texts.h"
#include "game/timed_prompt.h"
#include "game/vocabulary.h"
#include "game/world.h"
#include "runtime/input/key_buffers.h"
#include "runtime/screen/text_output.h"
#include "runtime/startup/program_end.h"
#include "runtime/strings/number_format.h"
#include "runtime/strings/string_functions.h"

namespace gh {

namespace {

constexpr int32_t colour_green = 2;
constexpr int32_t colour_black = 0;
constexpr int32_t foreground_and_background_given = 3;

// Discards every key press waiting in the key-press buffer.
void drain_key_presses(const statements& s) {
    while (s.test(read_key_press()->length != 0)) {
    }
}

// Waits for one key press and consumes it. Between reads it sleeps until a press arrives,
// instead of spinning on the buffer. The statement check between sleeps has nothing to serve
// sooner: a key ends the sleep at once, and so does shutdown; a sleep of 9 ms would wake a
// waiting screen 110 times a second for nothing.
void wait_key_press(const statements& s) {
    while (s.test(read_key_press()->length == 0))
        wait_for_key_press(100);
}

void print_lines(const statements& s, const auto& lines) {
    for (const std::string_view text : lines) {
        print_line(text);
        s.end();
    }
}

void empty_line(const statements& s) {
    print_newline();
    s.end();
}

void start_sequence(const statements& s) {
    game.room = 1;
    s.end();
    game.has_statue = 0;
    s.end();
    game.has_map = 1;
    s.end();
    set_colors(colour_green, colour_black, 0, foreground_and_background_given);
    s.end();
    clear_screen();
    s.end();
    game.time_minutes = 10;
    s.end();
    game.time_seconds = 0;
    s.end();
    game.time_allowed = game.time_minutes * 60 + game.time_seconds;
    s.end();
    init_exits();
    s.end();

    empty_line(s);
    empty_line(s);
    print_lines(s, texts::introduction);
    empty_line(s);
    empty_line(s);
    wait_key_press(s);

    // The introduction is not timed: the allowance starts with the key that ends it.
    start_allowance();
    s.end();
}

// The screens that show a few lines and wait for a key.

void help_screen(const statements& s) {
    clear_screen();
    s.end();
    print_line(texts::help_heading);
    s.end();
    empty_line(s);
    print_lines(s, texts::help);
    empty_line(s);
    print_line(texts::press_any_key);
    s.end();
    timed_wait(0, false);
    s.end();
    drain_key_presses(s);
    wait_key_press(s);
}

void exit_screen(const statements& s) {
    clear_screen();
    s.end();
    print_line(game.exits.element(game.room));
    s.end();
    empty_line(s);
    print_line(texts::press_any_key);
    s.end();
    drain_key_presses(s);
    wait_key_press(s);
}

void inventory_screen(const statements& s) {
    clear_screen();
    s.end();
    print_line(texts::inventory_heading);
    s.end();
    empty_line(s);
    if (s.test(game.has_statue == 1)) {
        print_line(texts::inventory_statue);
        s.end();
    }
    if (s.test(game.has_map == 1)) {
        print_line(texts::inventory_map);
        s.end();
    }
    empty_line(s);
    print_line(texts::press_any_key);
    s.end();
    drain_key_presses(s);
    wait_key_press(s);
}

void one_line_screen(const statements& s, std::string_view text) {
    clear_screen();
    s.end();
    print_line(text);
    s.end();
    drain_key_presses(s);
    wait_key_press(s);
}

[[noreturn]] void ending(const statements& s, const auto& narrative) {
    set_colors(colour_green, colour_black, 0, foreground_and_background_given);
    s.end();
    clear_screen();
    s.end();
    print_lines(s, narrative);
    empty_line(s);
    print_line(texts::thanks);
    s.end();
    // Takes one of the command's own keys, still buffered, and never waits: a command typed
    // ahead had its presses dropped when its prompt began, and a wait here would hold the
    // ending back from its closing prompt, which is what waits for the player.
    read_key_press();
    s.end();
    end_program();
}

void take_statue(const statements& s) {
    game.has_statue = 1;
    s.end();
    print_line(texts::take_statue);
    s.end();
}

void act(const statements& s, const vocabulary_row& row) {
    switch (row.act) {
    case action::quit:
        end_program();
    case action::help:
        help_screen(s);
        break;
    case action::look:
        exit_screen(s);
        break;
    case action::inventory:
        inventory_screen(s);
        break;
    case action::go:
        move_player(row.way);
        s.end();
        break;
    case action::examine_map:
        one_line_screen(s, texts::examine_map);
        break;
    case action::examine_statue:
        one_line_screen(s, texts::examine_statue);
        break;
    case action::read_map:
        one_line_screen(s, texts::read_map);
        break;
    case action::return_statue:
        ending(s, texts::good_ending);
    case action::leave_crypt:
        ending(s, texts::bad_ending);
    case action::take_statue:
        take_statue(s);
        break;
    }
}

} // namespace

void turn_screen(const statements& s) {
    clear_screen();
    s.end();
    empty_line(s);
    empty_line(s);
    print_lines(s, std::array{texts::title, texts::written_by, texts::author, texts::year_notice});
    empty_line(s);
    draw_compass();
    s.end();
    empty_line(s);
    print_line(texts::hint);
    s.end();
    empty_line(s);
    print_string(literal(texts::moves_label));
    print_string(concatenate(number_to_text(game.moves), literal(" ")));
    print_newline();
    s.end();
    empty_line(s);
    describe_room();
    s.end();
    print_string(literal(texts::prompt));
    s.end();
}

void handle_command(const statements& s) {
    if (const vocabulary_row* row = find_row(s)) act(s, *row);
}

void game_main() {
    reset_game_state();
    const statements s;
    start_sequence(s);
    for (;;) {
        turn_screen(s);
        assign_string(game.command, timed_prompt());
        s.end();
        // Upper case, without blanks before and after; blanks inside stay as typed.
        assign_string(game.command, trim_left(trim_right(to_upper(game.command))));
        s.end();
        handle_command(s);
    }
}

} // namespace gh
