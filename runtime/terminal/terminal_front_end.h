// The terminal front-end: the game played in the terminal it was started from, beside the
// window front-end. It reads the display page the way the frame builder does (a lock-free
// snapshot, taken whenever a build has run) and feeds the terminal's keys through key_down /
// key_up; the program, timer and display threads cannot tell it from the window. Message
// boxes are drawn over the page. Nothing here calls freeglut, GLEW, GL or X.
#pragma once
#include <optional>
#include <string_view>

#include "runtime/platform/terminal.h"
#include "runtime/terminal/terminal_writer.h"

namespace gh {

// Start-up, on the main thread before the worker threads start (and before init_key_state,
// since the terminal knows no lock-key lamps): opens the terminal on standard input and
// output, takes over the message boxes and the process's end. False when the terminal library
// cannot use the terminal.
bool open_terminal_front_end();

// The main thread's part in terminal mode, in the window thread's place: keys in, pictures
// out, boxes. Never returns; the display thread ends the process.
[[noreturn]] void run_terminal_loop();

// The display page as a terminal shows it, read without a lock; none when there is no text
// page to show (or the page structures are being replaced).
std::optional<page_picture> snapshot_display_page();

} // namespace gh
