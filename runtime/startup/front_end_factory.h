// The one place the front-end is chosen and made: from the options and what the machine offers
// (an X display with OpenGL, a terminal on standard input and output), among the front-ends
// this build has.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/frontends/front_end.h"

namespace gh {

enum class front_end_kind { window, terminal, plain };

// The arguments with the options taken out: argv[0] and every word that is not an option, in
// order, for the joined command line. An option is a word starting with '-' before "--":
// "--terminal", "--window", "--plain" (the last one given wins), "--scale N" or "--scale=N",
// and the information options "--help" (or "-h") and "--version"; any other is unknown.
struct front_end_options {
    std::optional<front_end_kind> forced;
    bool help = false;    // print the usage and end, before any front-end starts
    bool version = false; // print the version and end
    // "--scale N": the window starts at N times 640 x 400. 0 when not given, -1 when N is not a
    // whole number from 1 on.
    int32_t scale = 0;
    // The first option this program does not have (a typing slip must not start a game).
    const char* unknown = nullptr;
    std::vector<char*> arguments;
};
front_end_options take_front_end_options(int argc, char** argv);

// An option decides; without one, the window when an X display answers with OpenGL, else the
// terminal when standard input and output are terminals, else the plain lines (a pipe, a file,
// no terminal at all), or in a build without them the window (whose start then explains what
// is missing).
front_end_kind choose_front_end(std::optional<front_end_kind> forced, bool window_can_open,
                                bool on_a_terminal, bool plain_built = true);

// The front-end this process plays with, chosen as above among those built (the browser build
// has only the page's). options.arguments (with its closing nullptr) are handed to the window.
std::unique_ptr<front_end> make_front_end(front_end_options& options);

} // namespace gh
