// The window's keyboard: XKB indicators and XQueryKeymap on an X connection of its own
// (freeglut's belongs to the window thread), opened on first use.
#pragma once

#include "runtime/input/keyboard_state.h"

namespace gh::platform {

// Safe to call from several threads; lamps off and keys up when there is no display.
keyboard_state& x11_keyboard_state();

} // namespace gh::platform
