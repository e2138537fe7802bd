// The thread that reads the game window's keys and focus on an X connection of its own.
#pragma once

#include "runtime/input/key_sink.h"

namespace gh::platform {

// Starts a thread with an X connection of its own that reads the key and focus events of
// x_window (an X window id) and reports them to sink. Does nothing without a display.
// Returns true when the source runs. A running source is stopped first.
bool start_window_key_source(unsigned long x_window, window_key_sink* sink);
// Stops the source and closes its connection; waits for its thread. Safe when none runs.
void stop_window_key_source();

} // namespace gh::platform
