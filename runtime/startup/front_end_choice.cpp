#include "runtime/startup/front_end_choice.h"

#include <cstring>

namespace gh {

front_end_options take_front_end_options(int argc, char** argv) {
    front_end_options options;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--terminal") == 0)
            options.forced = front_end::terminal;
        else if (i > 0 && std::strcmp(argv[i], "--window") == 0)
            options.forced = front_end::window;
        else if (i > 0 && std::strcmp(argv[i], "--help") == 0)
            options.help = true;
        else if (i > 0 && std::strcmp(argv[i], "--version") == 0)
            options.version = true;
        else
            options.arguments.push_back(argv[i]);
    }
    return options;
}

front_end choose_front_end(std::optional<front_end> forced, bool x_display_answers,
                           bool on_a_terminal) {
    if (forced) return *forced;
    if (!x_display_answers && on_a_terminal) return front_end::terminal;
    return front_end::window;
}

} // namespace gh
