// The game's single state record, shared by the world, the turn loop and the prompt.
// Program thread only.
#pragma once
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

// A runtime array of text strings with bounds 1..20, one string per room.
class room_text_array {
  public:
    static constexpr int32_t lower_bound = 1;
    static constexpr int32_t upper_bound = 20;

    // Makes every element an empty string variable.
    void reset();
    // The element at the nearest whole number to index, as an assignment target or a value.
    // Outside 1..20: error 9 "Subscript out of range" and an empty temporary instead, so that
    // the failing statement reads the empty text and an assignment goes nowhere.
    text_string* element(float index);

  private:
    text_string* elements_[upper_bound - lower_bound + 1] = {};
};

struct game_state {
    float room;
    float has_statue;
    float has_map;
    double end_time; // seconds since midnight at which the allowance runs out
    float time_minutes;
    float time_seconds;
    float time_allowed;
    room_text_array exits;
    float moves;
    text_string* command;

    // The millisecond clock when the allowance began. The time of day wraps at midnight and
    // end_time does not; this lets the countdown tell how many midnights it has passed.
    int64_t allowance_start_ms;

    // Codes left in the key-hit ring behind the Enter that ended the last command: typed
    // ahead, they belong to the next prompt. Whatever arrives after them before that prompt
    // begins (keys pressed while a screen was showing) does not.
    int32_t typed_ahead;
};

// The one instance.
extern game_state game;

// Numbers to 0 and strings to fresh empty variables: the state before the game's first step.
// Needs the string storage to be ready.
void reset_game_state();

// Starts the time allowance now: end_time = the time of day + time_allowed.
void start_allowance();

} // namespace gh
