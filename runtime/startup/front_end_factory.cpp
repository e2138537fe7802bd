/*
 * Parses the command line and builds the one front-end this process plays with.
 * take_front_end_options runs first. make_front_end then checks whether the standard streams are a
 * terminal and, unless another front-end is forced, probes the X display. It hands the results to
 * choose_front_end and calls the maker for the chosen kind. A kind this build lacks becomes a stub
 * whose open prints the omission on standard error and fails. The browser build skips all choosing
 * and always makes its page front-end.
 */
#include "runtime/startup/front_end_factory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(GH_WITH_WEB)
#include "runtime/frontends/web/web_front_end.h"
#endif
#if defined(GH_WITH_WINDOW)
#include "runtime/frontends/window/window_front_end.h"
#include "runtime/frontends/window/x_display.h"
#endif
#if defined(GH_WITH_TERMINAL)
#include "runtime/frontends/terminal/terminal_front_end.h"
#endif
#if defined(GH_WITH_PLAIN)
#include "runtime/frontends/plain/plain_front_end.h"
#endif

namespace gh {

namespace {

// Same rule as for "--scale N": base 10, the whole text used, and a value from 1 to 64, else -1.
int32_t whole_number_from_1(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 1 || value > 64) return -1;
    return static_cast<int32_t>(value);
}

#if !defined(GH_WITH_WEB)
// A front-end this build left out: it only says so when asked to open.
class missing_front_end final : public front_end {
  public:
    explicit missing_front_end(front_end_kind kind) : kind_(kind) {}
    // Returns false after the message, and start-up ends the process when open fails.
    bool open() override {
        const char* what = kind_ == front_end_kind::window     ? "window"
                           : kind_ == front_end_kind::terminal ? "terminal play"
                                                               : "plain text play";
        std::fprintf(stderr, "Gravenhold was built without its %s.\n", what);
        return false;
    }
    frame_target frames() const override { return frame_target::cells_only; }
    void run() override {}

  private:
    front_end_kind kind_;
};

[[maybe_unused]] std::unique_ptr<front_end> make_missing_front_end(front_end_kind kind) {
    return std::make_unique<missing_front_end>(kind);
}
#endif

} // namespace

front_end_options take_front_end_options(int argc, char** argv) {
    front_end_options options;
    // Set by "--": from then on every word is an argument, dash or not.
    bool options_ended = false;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        // Word 0 is never an option, even when it starts with '-'. A lone "-" is an option and
        // ends up as the unknown one.
        const bool option = i > 0 && !options_ended && word[0] == '-';
        // A "--scale" with no word after it gives -1. Only the first unknown option is kept, and
        // later ones are passed over.
        if (!option)
            options.arguments.push_back(argv[i]);
        else if (std::strcmp(word, "--") == 0)
            options_ended = true; // what follows is the game's, even when it starts with '-'
        else if (std::strcmp(word, "--terminal") == 0)
            options.forced = front_end_kind::terminal;
        else if (std::strcmp(word, "--window") == 0)
            options.forced = front_end_kind::window;
        else if (std::strcmp(word, "--plain") == 0)
            options.forced = front_end_kind::plain;
        else if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0)
            options.help = true;
        else if (std::strcmp(word, "--version") == 0)
            options.version = true;
        else if (std::strcmp(word, "--scale") == 0)
            options.scale = i + 1 < argc ? whole_number_from_1(argv[++i]) : -1;
        else if (std::strncmp(word, "--scale=", 8) == 0)
            options.scale = whole_number_from_1(word + 8);
        else if (!options.unknown)
            options.unknown = word;
    }
    return options;
}

front_end_kind choose_front_end(std::optional<front_end_kind> forced, bool window_can_open,
                                bool on_a_terminal, bool plain_built) {
    if (forced) return *forced;
    // Examples: with no option, no display and a terminal, the result is terminal. With a pipe and
    // plain built, it is plain. With a pipe and no plain, it is window.
    if (window_can_open) return front_end_kind::window;
    if (on_a_terminal) return front_end_kind::terminal;
    return plain_built ? front_end_kind::plain : front_end_kind::window;
}

#if defined(GH_WITH_WEB)

// The options go unused: this build has a single front-end.
std::unique_ptr<front_end> make_front_end(front_end_options&) {
    return make_web_front_end();
}

#else

std::unique_ptr<front_end> make_front_end(front_end_options& options) {
#if defined(GH_WITH_TERMINAL)
    // Without the terminal front-end this stays false, so only --terminal can pick that kind, and
    // it then gets the stub.
    const bool on_a_terminal = standard_streams_are_a_terminal();
#else
    const bool on_a_terminal = false;
#endif
#if defined(GH_WITH_PLAIN)
    const bool plain_built = true;
#else
    const bool plain_built = false;
#endif
#if defined(GH_WITH_WINDOW)
    // --terminal and --plain touch no X server at all.
    const bool may_open_a_window = !options.forced || options.forced == front_end_kind::window;
    // x also goes to the window maker. With --terminal or --plain it is none and no probe is made.
    const platform::x_display_status x =
        may_open_a_window ? platform::probe_x_display() : platform::x_display_status::none;
    const bool window_can_open = x == platform::x_display_status::ready;
#else
    const bool window_can_open = false;
#endif
    const front_end_kind chosen =
        choose_front_end(options.forced, window_can_open, on_a_terminal, plain_built);
#if defined(GH_WITH_TERMINAL)
    if (chosen == front_end_kind::terminal) return make_terminal_front_end();
#endif
#if defined(GH_WITH_PLAIN)
    if (chosen == front_end_kind::plain) return make_plain_front_end();
#endif
#if defined(GH_WITH_WINDOW)
    // arguments already ends in the nullptr that runtime_main pushes, so the count is the size
    // minus one.
    if (chosen == front_end_kind::window)
        return make_window_front_end(static_cast<int>(options.arguments.size()) - 1,
                                     options.arguments.data(), options.scale, x);
#endif
    // Reached when the chosen kind was not built, such as --plain in a build without
    // GH_WITH_PLAIN.
    return make_missing_front_end(chosen);
}

#endif

} // namespace gh
