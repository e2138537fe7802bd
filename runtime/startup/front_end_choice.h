// Which front-end plays the game: the window or the terminal it was started from.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace gh {

enum class front_end { window, terminal };

// The arguments with the front-end options taken out ("--terminal", "--window"; the last one
// given wins), "--scale N" and the information options ("--help", "--version"): argv[0] and every
// other argument, in order, for the joined command line.
struct front_end_options {
    std::optional<front_end> forced;
    bool help = false;    // print the usage and end, before any front-end starts
    bool version = false; // print the version and end
    // "--scale N": the window starts at N times 640 x 400. 0 when not given, -1 when N is not a
    // whole number from 1 on.
    int32_t scale = 0;
    std::vector<char*> arguments;
};
front_end_options take_front_end_options(int argc, char** argv);

// An option decides; without one, the window when an X display answers with OpenGL, else the
// terminal when standard input and output are terminals, else the window (whose start then
// explains what is missing).
front_end choose_front_end(std::optional<front_end> forced, bool window_can_open,
                           bool on_a_terminal);

} // namespace gh
