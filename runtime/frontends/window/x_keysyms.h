// The X keysym table: which key an X key event is, without X types.
#pragma once
#include <cstdint>

#include "runtime/input/key_sink.h"

namespace gh::platform {

// Which key an event is. keysym: the symbol at the event's level (Shift, Caps Lock, Num Lock
// and AltGr applied, Ctrl not); plain: the key's first symbol in the event's group, which
// names the modifier keys whatever else is held (Alt with Shift reads as Meta).
window_key decode_key_symbol(uint32_t keysym, uint32_t plain);

} // namespace gh::platform
