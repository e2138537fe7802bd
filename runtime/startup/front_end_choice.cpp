/*
 * Splits the command line into the front-end options and the words left for the program, then
 * picks the front-end. A forced choice wins; otherwise the window is picked unless it cannot open
 * while a terminal is present.
 */
#include "runtime/startup/front_end_choice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gh {

namespace {

// The whole text must be a base-10 number from 1 to 64, or the result is -1. For example "3" gives
// 3, while "3x", "0", "65" and "" give -1.
int32_t whole_number_from_1(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 1 || value > 64) return -1;
    return static_cast<int32_t>(value);
}

} // namespace

front_end_options take_front_end_options(int argc, char** argv) {
    front_end_options options;
    // Word 0, the program name, is never compared, so it always stays first in arguments.
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--terminal") == 0)
            options.forced = front_end::terminal;
        else if (i > 0 && std::strcmp(argv[i], "--window") == 0)
            options.forced = front_end::window;
        else if (i > 0 && std::strcmp(argv[i], "--help") == 0)
            options.help = true;
        else if (i > 0 && std::strcmp(argv[i], "--version") == 0)
            options.version = true;
        else if (i > 0 && std::strcmp(argv[i], "--scale") == 0)
            options.scale = i + 1 < argc ? whole_number_from_1(argv[++i]) : -1;
        else
            options.arguments.push_back(argv[i]);
    }
    return options;
}

front_end choose_front_end(std::optional<front_end> forced, bool window_can_open,
                           bool on_a_terminal) {
    // A window that cannot open and no terminal still gives window.
    if (forced) return *forced;
    if (!window_can_open && on_a_terminal) return front_end::terminal;
    return front_end::window;
}

} // namespace gh
