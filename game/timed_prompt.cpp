#include "game/timed_prompt.h"

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "game/statement.h"
#include "game/texts.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_buffers.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/screen/typing_point.h"
#include "runtime/startup/program_end.h"
#include "runtime/strings/number_format.h"
#include "runtime/strings/string_functions.h"

namespace gh {

namespace {

constexpr int32_t key_backspace = 8;
constexpr int32_t key_enter = 13;
constexpr int32_t key_blank = 32;
constexpr int32_t row_and_column_given = 3; // locate_cursor's flags: only the place changes
// Where the countdown stands: the row and column its minutes start at.
constexpr int32_t countdown_row = 2;
constexpr int32_t countdown_column = 32;
constexpr long double seconds_per_day = 86400.0L;

bool types_into_command(float key_code) {
    return (key_code >= 'A' && key_code <= 'Z') || (key_code >= 'a' && key_code <= 'z') ||
           key_code == key_blank;
}

// The minutes laid out in " ###:" (three columns, right-aligned, then the colon).
text_string* minutes_text(float minutes_left) {
    text_string* laid_out = new_string(0, false);
    print_using(literal(" ###:"), minutes_left, 0, laid_out);
    return make_temporary(laid_out);
}

// What one code does to the typed text.
void edit_typed_text(text_string* typed_text, float key_code, const statements& s) {
    if (s.test(key_code == key_backspace)) {
        assign_string(typed_text, left_part(typed_text, typed_text->length - 1));
        s.end();
    }
    if (s.test(types_into_command(key_code))) {
        assign_string(typed_text, to_upper(concatenate(
                                      typed_text, char_to_string(static_cast<int32_t>(key_code)))));
        s.end();
    }
}

// Reads and discards up to n codes from the key-hit ring; returns how many there were.
int32_t drop_key_hits(int32_t n, const statements& s) {
    int32_t dropped = 0;
    while (dropped < n) {
        if (s.test(read_key_hit() == 0)) break;
        ++dropped;
    }
    return dropped;
}

// Moves the print position, the cursor's look left as it is.
void print_at(int32_t row, int32_t column) {
    locate_cursor(row, column, 0, 0, 0, row_and_column_given);
}

[[noreturn]] void time_out(const statements& s) {
    // The prompt ends here too: the closing prompt's cursor, not the echo's, is shown.
    clear_typing_point();
    clear_screen();
    s.end();
    print_line(texts::time_out);
    s.end();
    display_now();
    s.end();
    end_program();
}

} // namespace

countdown_parts split_remaining(long double remaining) {
    // end_time minus the clock is whole milliseconds plus a rounding error far below one; left
    // in, a whole minute splits into 1 and 59.99999... (shown "1:60") or into 6 and 2.8E-14.
    // Whole milliseconds split exactly.
    const long long milliseconds = std::llround(remaining * 1000);
    const long long whole_minutes = milliseconds / 60000; // the fraction dropped, as trunc
    countdown_parts parts;
    parts.minutes_left = static_cast<float>(whole_minutes);
    parts.seconds_left = static_cast<float>((milliseconds - whole_minutes * 60000) / 1000.0L);
    return parts;
}

text_string* seconds_text(float seconds_left) {
    text_string* text = trim_left(trim_right(number_to_text(seconds_left)));
    if (find_substring(1, text, literal("."), false) == 2) text = concatenate(literal("0"), text);
    return text;
}

text_string* countdown_text(long double remaining) {
    const countdown_parts parts = split_remaining(remaining);
    return concatenate(minutes_text(parts.minutes_left), seconds_text(parts.seconds_left));
}

long double seconds_remaining() {
    long double remaining = static_cast<long double>(game.end_time) - timer_seconds(0.001, true);
    // The time of day starts again from 0 at midnight while end_time stays where it was, so
    // after midnight the difference is a day too large. The millisecond clock never wraps:
    // what it says has run of the allowance tells how many whole days to take off.
    const long double ran_for = (millisecond_clock() - game.allowance_start_ms) / 1000.0L;
    const long double by_running_clock = game.time_allowed - ran_for;
    const long double days = std::nearbyint((remaining - by_running_clock) / seconds_per_day);
    if (days != 0) remaining -= days * seconds_per_day;
    return remaining;
}

namespace {

// The codes waiting when a prompt begins: those typed ahead behind the last command's Enter are
// kept (they come first in the ring), the rest are dropped.
struct waiting_codes {
    int32_t kept_left = 0;
    int32_t to_drop = 0;
};

// Keys pressed before the prompt began are not part of the command, except the codes typed
// ahead: the codes behind them go, now or (when some are kept) as the passes reach them, and
// every press waiting goes now.
waiting_codes drop_keys_pressed_before(const statements& s) {
    const int32_t kept = std::min(game.typed_ahead, key_hits_waiting());
    s.end();
    waiting_codes codes{kept, key_hits_waiting() - kept};
    s.end();
    if (s.test(kept == 0)) {
        drop_key_hits(codes.to_drop, s);
        codes.to_drop = 0;
    }
    for (;;) {
        read_key_press();
        s.end();
        if (s.test(read_key_press()->length == 0)) break;
    }
    return codes;
}

// Every code waiting when the pass begins is taken, up to an Enter, before the echo: the pass
// that reads a key shows it, and no queue builds up behind the passes. Gives the last code
// taken (0 for none).
float take_waiting_codes(waiting_codes& codes, text_string* typed_text, const statements& s) {
    float key_code = 0;
    for (int32_t waiting = key_hits_waiting(); waiting > 0; --waiting) {
        if (s.test(codes.kept_left == 0 && codes.to_drop > 0)) {
            waiting -= drop_key_hits(std::min(codes.to_drop, waiting), s);
            codes.to_drop = 0;
            if (waiting <= 0) break;
        }
        key_code = static_cast<float>(read_key_hit());
        s.end();
        if (codes.kept_left > 0) --codes.kept_left;
        edit_typed_text(typed_text, key_code, s);
        if (s.test(key_code == key_enter)) break;
    }
    return key_code;
}

// The screen as the prompt began, with the typed text after the caller's "> ".
void echo_typed_text(float prompt_row, float prompt_column, text_string* typed_text,
                     const statements& s) {
    copy_page(1, 0);
    s.end();
    print_at(static_cast<int32_t>(prompt_row), static_cast<int32_t>(prompt_column));
    s.end();
    print_string(typed_text);
    // A terminal shows its cursor, and a screen reader reads, where the typing goes on: where
    // the echo ended, which a text too long for the prompt's row starts on the next.
    set_typing_point(cursor_row(), cursor_column());
    print_newline();
    s.end();
}

// The time left, printed where the countdown stands; gives the time left.
long double show_countdown(text_string* seconds, const statements& s) {
    const long double remaining = seconds_remaining();
    s.end();
    const countdown_parts parts = split_remaining(remaining);
    s.end();
    assign_string(seconds, seconds_text(parts.seconds_left));
    s.end();
    print_at(countdown_row, countdown_column);
    s.end();
    // In one print: a picture taken between the minutes and the seconds would show "9:" alone.
    print_line(concatenate(minutes_text(parts.minutes_left), seconds));
    s.end();
    return remaining;
}

} // namespace

text_string* timed_prompt() {
    const statements s;
    const float prompt_column = static_cast<float>(cursor_column());
    s.end();
    const float prompt_row = static_cast<float>(cursor_row());
    s.end();
    text_string* typed_text = new_string(0, false);
    text_string* seconds = new_string(0, false);

    // Keep the screen as it is now, with the caller's "> ", to start every pass from.
    copy_page(0, 1);
    s.end();
    waiting_codes codes = drop_keys_pressed_before(s);

    for (;;) {
        // A key arriving ends the wait at once; without keys the passes keep 30 a second.
        limit_rate_or_key_hit(30);
        s.end();
        const float key_code = take_waiting_codes(codes, typed_text, s);
        echo_typed_text(prompt_row, prompt_column, typed_text, s);
        const long double remaining = show_countdown(seconds, s);
        if (s.test(remaining <= 0)) time_out(s);
        display_now();
        s.end();
        if (s.test(key_code == key_enter)) break;
    }

    // What the player typed behind the Enter waits for the next prompt. Codes still to be
    // dropped stand behind the typed-ahead ones, and whatever came after them goes with them.
    game.typed_ahead = codes.to_drop > 0 ? codes.kept_left : key_hits_waiting();
    s.end();
    clear_typing_point();
    auto_display_on();
    s.end();
    free_string(seconds);
    return make_temporary(typed_text);
}

} // namespace gh
