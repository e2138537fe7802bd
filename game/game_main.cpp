#include "game/game_main.h"

#include <array>
#include <string_view>

#include "game/game_state.h"
#include "game/statement.h"
#include "game/texts.h"
#include "game/timed_prompt.h"
#include "game/world.h"
#include "runtime/core/startup/program_end.h"
#include "runtime/input/key_buffers.h"
#include "runtime/screen/text_output.h"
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

// Waits for one key press and consumes it.
void wait_key_press(const statements& s) {
    while (s.test(read_key_press()->length == 0)) {
    }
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
    // The command's own keys are still buffered, so this returns at once; the closing
    // prompt below is what waits for the player.
    wait_key_press(s);
    end_program();
}

void take_statue(const statements& s) {
    game.has_statue = 1;
    s.end();
    print_line(texts::take_statue);
    s.end();
}

// The command vocabulary, tested in this order; the first row that matches acts.

enum class action : uint8_t {
    quit,
    help,
    look,
    inventory,
    go_north,
    go_east,
    go_south,
    go_west,
    examine_map,
    examine_statue,
    read_map,
    return_statue,
    leave_crypt,
    take_statue,
};

struct vocabulary_row {
    std::array<std::string_view, 4> texts; // empty entries unused
    bool (*condition)();
    action act;
};

bool always() {
    return true;
}
bool holding_statue() {
    return game.has_statue == 1;
}
bool holding_statue_in_crypt() {
    return game.has_statue == 1 && game.room == 20;
}
bool holding_statue_at_entrance() {
    return game.has_statue == 1 && game.room == 1;
}
bool statue_on_crypt_here() {
    return game.has_statue == 0 && game.room == 20;
}

constexpr std::array<vocabulary_row, 14> vocabulary = {{
    {{"END", "QUIT", "EXIT", "Q"}, always, action::quit},
    {{"HELP", "H"}, always, action::help},
    {{"LOOK AROUND", "LOOK", "L"}, always, action::look},
    {{"INVENTORY", "INV", "ITEMS", "I"}, always, action::inventory},
    {{"GO NORTH", "NORTH", "N"}, always, action::go_north},
    {{"GO EAST", "EAST", "E"}, always, action::go_east},
    {{"GO SOUTH", "SOUTH", "S"}, always, action::go_south},
    {{"GO WEST", "WEST", "W"}, always, action::go_west},
    {{"EXAMINE MAP"}, always, action::examine_map},
    {{"EXAMINE STATUE"}, holding_statue, action::examine_statue},
    {{"READ MAP"}, always, action::read_map},
    {{"RETURN STATUE"}, holding_statue_in_crypt, action::return_statue},
    {{"LEAVE CRYPT"}, holding_statue_at_entrance, action::leave_crypt},
    {{"TAKE STATUE"}, statue_on_crypt_here, action::take_statue},
}};

bool command_matches(const vocabulary_row& row) {
    bool equal = false;
    for (const std::string_view text : row.texts)
        if (!text.empty() && string_equal(game.command, literal(text)) != 0) equal = true;
    return equal && row.condition();
}

void act(const statements& s, action what) {
    switch (what) {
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
    case action::go_north:
        move_player(direction::north);
        s.end();
        break;
    case action::go_east:
        move_player(direction::east);
        s.end();
        break;
    case action::go_south:
        move_player(direction::south);
        s.end();
        break;
    case action::go_west:
        move_player(direction::west);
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

void handle_command(const statements& s) {
    for (const vocabulary_row& row : vocabulary) {
        if (s.test(command_matches(row))) {
            act(s, row.act);
            return;
        }
    }
}

} // namespace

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
