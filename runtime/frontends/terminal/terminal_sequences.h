// Escape sequences as terminals send them, decoded whole: what follows ESC up to the
// sequence's end is one key, or nothing when nobody knows the sequence. The terminal library
// decodes the sequences its terminfo entry names; these are the rest (xterm's modified keys
// under entries that lack them, the keypad's SS3 forms, Alt+key as ESC and the key).
#pragma once
#include <string_view>

#include "runtime/frontends/terminal/terminal.h"

namespace gh::platform {

// True when the characters after ESC make a whole sequence: a CSI (ESC [) up to its final
// byte, an SS3 (ESC O) up to its final byte, or any other one character.
bool escape_sequence_complete(std::u32string_view after_escape);

// The key a whole sequence stands for (the characters after ESC); kind none when the
// sequence means no key the game knows.
terminal_key decode_escape_sequence(std::u32string_view after_escape);

} // namespace gh::platform
