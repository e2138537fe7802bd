// Keys from the terminal as the key codes the window gives: each key becomes the key-downs and
// key-ups the keyboard would have made (modifiers pressed around it), for key_down / key_up.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/frontends/terminal/terminal.h"

namespace gh {

struct key_stroke {
    int32_t code;
    bool down;
};

// A terminal reports no releases, so each key-down is followed by its key-up. Control bytes
// are the Ctrl forms of their keys (Ctrl+C is Ctrl+Break); characters beyond ASCII give the
// window's codes: a Latin-1 character its byte, any other character key_code::foreign_char.
// Keys with no code give nothing.
std::vector<key_stroke> key_strokes_for(const platform::terminal_key& key);

} // namespace gh
