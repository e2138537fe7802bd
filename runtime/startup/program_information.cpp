/*
 * Builds the texts printed for --version and --help, and the one-line synopsis that follows a bad
 * option. Each function returns a new std::string whose lines all end in a newline, ready for
 * fputs or printf.
 */
#include "runtime/startup/program_information.h"

#include "gravenhold_version.h"

namespace gh {

std::string version_line() {
    return std::string("Gravenhold ") + gravenhold_version + "\nCopyright (C) " +
           gravenhold_copyright +
           "\n"
           "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>;\n"
           "the VGA font tables: GNU LGPL version 2.1 or later, from VGABios.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Lists the same options that take_front_end_options recognises. A change to those options belongs
// here and in usage_text.
std::string usage_line() {
    return "Usage: gravenhold [--terminal | --window | --plain] [--scale N] [--] [WORD...]\n";
}

// Starts with usage_line, so the synopsis reads the same in the full help and in the error answer.
std::string usage_text() {
    return usage_line() +
           "Gravenhold: a timed text adventure on an 80 x 25 text screen, played in a window,\n"
           "in the terminal it is started from, or as plain lines of text.\n"
           "\n"
           "  --terminal   play in this terminal, even when an X display answers\n"
           "  --window     play in a window (ends with a message when no X display answers)\n"
           "  --plain      play as plain lines on standard input and output, for a screen\n"
           "               reader, a braille display, a pipe or a script: each new screen is\n"
           "               printed once, commands are read a line at a time, and an empty\n"
           "               line at the > prompt says the time left; the end of the input\n"
           "               ends the game (chosen by itself without a display or a terminal)\n"
           "  --scale N    open the window N times its 640 x 400 size\n"
           "  -h, --help   print this text and end\n"
           "  --version    print the version and end\n"
           "\n"
           "Any other word starting with '-' is an error. Words that are not options (all\n"
           "after --) are the program's command line, which the game does not use.\n"
           "See gravenhold(6).\n";
}

} // namespace gh
