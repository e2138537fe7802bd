// The terminal front-end: the game played in the terminal it was started from, beside the
// window front-end. It reads the display page the way the frame builder does (a lock-free
// snapshot, taken whenever a build has run) and feeds the terminal's keys through key_down /
// key_up; the program, timer and display threads cannot tell it from the window. Message
// boxes are drawn over the page. Nothing here calls freeglut, GLEW, GL or X.
#pragma once
#include <memory>
#include <string_view>

#include "runtime/frontends/front_end.h"
#include "runtime/frontends/terminal/terminal.h"
#include "runtime/frontends/terminal/terminal_writer.h"

namespace gh {

// The terminal front-end, on standard input and output.
std::unique_ptr<front_end> make_terminal_front_end();

// Whether standard input and output are both a terminal (the factory's choice asks).
bool standard_streams_are_a_terminal();

} // namespace gh
