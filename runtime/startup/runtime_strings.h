// Strings that start-up makes for the program: the command line and the start directory.
#pragma once

#include "runtime/strings/text_string.h"

namespace gh {

// The arguments after the program name joined with single blanks ("" when there are none).
text_string* command_line();
// The working directory when the process started.
text_string* start_directory();

} // namespace gh
