// The command prompt: echoes what the player types after the caller's "> " and counts the
// time allowance down on row 2 while they type. Program thread only.
#pragma once

#include "runtime/strings/text_string.h"

namespace gh {

// Reads one command (upper-case letters and blanks, possibly empty) and returns it as a
// temporary. When the allowance runs out it shows the time-out screen and ends the program.
text_string* timed_prompt();

// The countdown's parts for a number of seconds left.
struct countdown_parts {
    float minutes_left; // whole minutes, the fraction dropped
    float seconds_left; // what remains after them
};
countdown_parts split_remaining(long double remaining);

// The seconds as shown after the colon: number_to_text without its blanks, with a "0" in
// front when a single digit stands before the point. A temporary.
text_string* seconds_text(float seconds_left);

// The countdown as it appears from column 32 of row 2: the minutes in " ###:", then the
// seconds text. A temporary.
text_string* countdown_text(long double remaining);

// Seconds left of the allowance now: end_time minus the time of day, kept right when the
// time of day has passed midnight since the allowance began.
long double seconds_remaining();

} // namespace gh
