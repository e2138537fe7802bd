// The window's message boxes: a small modal X11 dialog of our own on a connection of its own,
// drawn with the built-in VGA font, answered with keys or the mouse.
#pragma once

#include "runtime/core/message_box.h"

namespace gh::platform {

// The dialog as the runtime's box backend. Any thread.
message_box_backend& x_message_box();

// The game window (an X window id, 0 for none) the boxes belong to: the window manager keeps a
// box above it, also in full screen. Set once the window exists.
void set_message_box_owner(unsigned long x_window);

} // namespace gh::platform
