/*
 * Holds the game's one state record and sets it back to its starting values; room_text_array turns
 * a float subscript into one of twenty string slots, and start_allowance sets the end time from
 * the time allowed.
 */
#include "game/game_state.h"

#include <cmath>

#include "runtime/core/errors.h"
#include "runtime/input/clocks.h"

namespace gh {

game_state game{};

void room_text_array::reset() {
    for (text_string*& element : elements_)
        element = new_string(0, false);
}

text_string* room_text_array::element(float index) {
    // Nearest whole number, halves to even, as the processor rounds by default.
    const float whole = std::nearbyint(index);
    // Written negated so that a NaN index, which fails both comparisons, also raises the error.
    if (!(whole >= lower_bound && whole <= upper_bound)) {
        raise_error(runtime_error::subscript_out_of_range);
        return new_string(0, true);
    }
    // For example, 2.5 rounds to 2 and reads slot 1.
    return elements_[static_cast<int32_t>(whole) - lower_bound];
}

void reset_game_state() {
    game.room = 0;
    game.has_statue = 0;
    game.has_map = 0;
    game.end_time = 0;
    game.time_minutes = 0;
    game.time_seconds = 0;
    game.time_allowed = 0;
    game.exits.reset();
    game.moves = 0;
    game.command = new_string(0, false);
    game.allowance_start_ms = 0;
    game.typed_ahead = 0;
}

void start_allowance() {
    game.allowance_start_ms = millisecond_clock();
    game.end_time = timer_seconds(0.001, true) + static_cast<double>(game.time_allowed);
}

} // namespace gh
