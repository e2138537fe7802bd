#include "runtime/startup/program_information.h"

#include "gravenhold_version.h"

namespace gh {

std::string version_line() {
    return std::string("Gravenhold ") + gravenhold_version + "\n";
}

std::string usage_text() {
    return "Usage: gravenhold [--terminal | --window] [--scale N] [WORD...]\n"
           "Gravenhold: a timed text adventure on an 80 x 25 text screen, played in a window\n"
           "or in the terminal it is started from.\n"
           "\n"
           "  --terminal   play in this terminal, even when an X display answers\n"
           "  --window     play in a window (ends with a message when no X display answers)\n"
           "  --scale N    open the window N times its 640 x 400 size\n"
           "  --help       print this text and end\n"
           "  --version    print the version and end\n"
           "\n"
           "Other words are passed to the game as its command line. See gravenhold(6).\n";
}

} // namespace gh
