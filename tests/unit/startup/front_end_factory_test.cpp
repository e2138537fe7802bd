// Which front-end plays: the options, then an answering X display, then a terminal.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/startup/front_end_factory.h"

namespace gh {
namespace {

TEST(front_end_factory, an_option_decides_else_the_display_else_the_terminal_else_plain_lines) {
    const auto window = front_end_kind::window, terminal = front_end_kind::terminal,
               plain = front_end_kind::plain;
    // A forced kind always wins. Otherwise an answering X display gives window, then a terminal
    // gives terminal, then plain if it was built, and window is the fallback when none applies.
    const struct {
        std::optional<front_end_kind> forced;
        bool x_answers, on_a_terminal, plain_built;
        front_end_kind chosen;
    } table[] = {
        {std::nullopt, true, true, true, window},    {std::nullopt, true, false, true, window},
        {std::nullopt, false, true, true, terminal}, {std::nullopt, false, false, true, plain},
        {std::nullopt, false, false, false, window}, {std::nullopt, false, true, false, terminal},
        {terminal, true, true, true, terminal},      {terminal, false, false, true, terminal},
        {window, false, true, true, window},         {plain, true, true, true, plain},
        {plain, false, false, false, plain}, // a build without them says so
    };
    for (const auto& row : table)
        EXPECT_EQ(choose_front_end(row.forced, row.x_answers, row.on_a_terminal, row.plain_built),
                  row.chosen)
            << row.x_answers << row.on_a_terminal << row.plain_built;
}

TEST(front_end_factory, the_options_leave_the_other_arguments_in_order) {
    // --plain, --terminal and --window are removed, and the last one decides. "--" is removed and
    // ends option parsing, so "-x" stays; the other words keep their order.
    std::vector<std::string> words = {"gravenhold", "a",        "--plain", "--terminal",
                                      "b c",        "--window", "--",      "-x"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    const front_end_options options =
        take_front_end_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.forced, front_end_kind::window); // the last one given
    std::vector<std::string> rest(options.arguments.begin(), options.arguments.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"gravenhold", "a", "b c", "-x"}));

    struct scale_case {
        std::vector<std::string> words;
        // scale is 0 when the option is absent and -1 for a zero, negative, malformed or missing
        // value, in both the separate and the = form.
        int32_t scale;
    } scales[] = {
        {{"gravenhold", "--scale", "2", "x"}, 2}, {{"gravenhold", "x"}, 0},
        {{"gravenhold", "--scale", "0"}, -1},     {{"gravenhold", "--scale", "2x"}, -1},
        {{"gravenhold", "--scale"}, -1},          {{"gravenhold", "--scale", "-3"}, -1},
        {{"gravenhold", "--scale=3", "x"}, 3},    {{"gravenhold", "--scale="}, -1},
        {{"gravenhold", "--scale=0"}, -1},
    };
    for (scale_case& c : scales) {
        std::vector<char*> args;
        for (std::string& w : c.words)
            args.push_back(w.data());
        const front_end_options taken =
            take_front_end_options(static_cast<int>(args.size()), args.data());
        EXPECT_EQ(taken.scale, c.scale) << c.words.size();
        // The option and its value leave the arguments even when refused, so only the program name
        // and any trailing x remain.
        EXPECT_EQ(taken.arguments.size(), c.words.back() == "x" ? 2u : 1u) << "the option and N go";
    }

    std::vector<std::string> plain = {"gravenhold"};
    char* only = plain[0].data();
    // With only the program name, nothing is forced and neither help nor version is set.
    EXPECT_FALSE(take_front_end_options(1, &only).forced);
    EXPECT_FALSE(take_front_end_options(1, &only).help);
    EXPECT_FALSE(take_front_end_options(1, &only).version);
}

TEST(front_end_factory, help_and_version_are_noted_and_taken_out_but_not_as_the_program_name) {
    // The first word is the program name, so a leading --help stays in the arguments while the
    // later one is taken; --helpful is not help and is reported as unknown.
    std::vector<std::string> words = {"--help", "go", "--version", "--helpful", "--help"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    const front_end_options options =
        take_front_end_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.version);
    EXPECT_STREQ(options.unknown, "--helpful");
    std::vector<std::string> rest(options.arguments.begin(), options.arguments.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"--help", "go"}));
}

TEST(front_end_factory, an_unknown_option_is_named_and_words_are_not_options) {
    const struct {
        std::vector<std::string> words;
        const char* unknown; // nullptr: none
        bool help;
    } table[] = {
        {{"gravenhold", "-h"}, nullptr, true},
        {{"gravenhold", "--verison"}, "--verison", false},
        {{"gravenhold", "--scales", "2"}, "--scales", false},
        {{"gravenhold", "-", "--help"}, "-", true},
        {{"gravenhold", "-x", "--bogus"}, "-x", false}, // the first is named
        {{"gravenhold", "--", "-x", "--help"}, nullptr, false},
        {{"gravenhold", "look", "x-y"}, nullptr, false},
        {{"-weird-name", "look"}, nullptr, false}, // the program's own name is no option
    };
    // -h also means help. Only the first unknown option is named, and parsing goes on after it, so
    // a later --help still counts. Nothing after "--" is an option, and a word not starting with
    // '-' is not one even if it contains one.
    for (const auto& row : table) {
        std::vector<std::string> words = row.words;
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        const front_end_options options =
            take_front_end_options(static_cast<int>(argv.size()), argv.data());
        // Null pointers become "(none)" so both sides compare as strings.
        EXPECT_EQ(options.unknown ? std::string(options.unknown) : "(none)",
                  row.unknown ? row.unknown : "(none)")
            << words[1];
        EXPECT_EQ(options.help, row.help) << words[1];
    }
}

} // namespace
} // namespace gh
