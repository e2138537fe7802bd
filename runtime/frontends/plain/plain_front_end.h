// The plain front-end: the game as lines of text on standard input and output, for a screen
// reader or a braille display, a pipe, a file, a serial line or a chat bridge. No terminal
// control at all: what the program shows is printed as lines, once, when it waits for the
// player, and what the player types is read a line at a time and given to the program through
// key_down / key_up, as every front-end gives its keys. Nothing here draws pixels.
#pragma once
#include <memory>

#include "runtime/frontends/front_end.h"

namespace gh {

std::unique_ptr<front_end> make_plain_front_end();

} // namespace gh
