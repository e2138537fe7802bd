// The browser's key events (KeyboardEvent.code, .key and the modifier flags) as the window's
// keys, so that they reach key_down and key_up through the same feed and rules as the window's.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/input/key_sink.h"

namespace gh {

struct browser_key {
    // Stands for the physical key (KeyboardEvent.code): the same number for its press and its
    // release, 0 for a key the table does not know.
    uint8_t physical = 0;
    window_key key;
};

browser_key decode_browser_key(std::string_view code, std::string_view key,
                               key_modifiers modifiers);

} // namespace gh
