// The same game through the plain lines and through the terminal front-end (in tmux) reaches
// the same screens in the same order: what the plain lines print at each screen is what is new
// on the terminal's screen at that point, by the rule a reader is given new rows.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/texts.h"
#include "runtime/frames/page_text.h"
#include "tests/support/pipe_harness.h"
#include "tests/support/tmux_harness.h"

namespace gh::testing {
namespace {

bool is_countdown(const std::string& row) {
    static const std::regex countdown(" *\\d{1,3}:\\d+(\\.\\d+)?");
    return std::regex_match(row, countdown);
}

int moves_of(const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
        if (r.rfind("Moves: ", 0) == 0) return std::atoi(r.c_str() + 7);
    return -1;
}

std::string countdown_of(const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
        if (is_countdown(r)) return r;
    return "";
}

// What is new on the terminal's screen: the countdown and the row the player types on left out,
// as the plain lines leave them out (the time comes in words, the typing is the player's own).
std::vector<std::string> new_on_the_terminal(const std::vector<std::string>& before,
                                             const std::vector<std::string>& now) {
    std::vector<bool> left_out(now.size());
    for (std::size_t r = 0; r < now.size(); ++r)
        left_out[r] = is_countdown(now[r]) || now[r].rfind(">", 0) == 0;
    return new_lines(before, now, left_out);
}

// A block of the plain output as lines, without the empty lines around it and the time left and
// prompt after it.
std::vector<std::string> printed_screen(const std::string& chunk) {
    std::vector<std::string> lines;
    std::istringstream in(chunk);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (!lines.empty() && lines.back() == "> ") lines.pop_back();
    if (!lines.empty() && lines.back().rfind("Time left: ", 0) == 0) lines.pop_back();
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    return lines;
}

struct step {
    const char* line; // the player's line; the terminal gets it typed, then Enter
    int moves;        // a prompt comes next with this many moves, or
    std::string text; // ...a screen with this text, which waits for a key
};

TEST(same_screens, the_plain_lines_print_what_is_new_on_the_terminal_in_the_same_order) {
    const std::string closing_prompt = "Press any key to continue";
    const std::vector<step> steps = {
        {nullptr, -1, std::string(texts::introduction[3])},
        {"", 0, ""},
        {"look", -1, std::string(texts::press_any_key)},
        {"", 1, ""},
        {"w", 2, ""},
        {"inventory", -1, std::string(texts::press_any_key)},
        {"", 3, ""},
        {"examine map", -1, std::string(texts::examine_map)},
        {"", 4, ""},
        {"e", 5, ""},
        {"quit", -1, closing_prompt},
    };

    tmux_terminal term({GH_GAME_PROGRAM, "--terminal"});
    ASSERT_EQ(term.error(), "");
    piped_program plain({GH_GAME_PROGRAM, "--plain"}, {"LC_ALL=C.UTF-8"});
    ASSERT_EQ(plain.error(), "");

    std::vector<std::string> terminal_before;
    std::size_t printed_before = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(s.line ? std::string("after \"") + s.line + "\"" : "at the start");
        if (s.line) {
            if (*s.line) {
                term.type(s.line);
                std::string echo = std::string("> ") + s.line;
                for (char& c : echo)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                ASSERT_TRUE(term.wait_for_text(echo));
            }
            term.keys({"Enter"});
            plain.type(std::string(s.line) + "\n");
        }
        std::string countdown;
        if (s.moves >= 0) {
            // The turn screen with its prompt running: the countdown has moved.
            ASSERT_TRUE(term.wait_until([&](const std::vector<std::string>& rows) {
                return moves_of(rows) == s.moves && !(countdown = countdown_of(rows)).empty();
            }));
            ASSERT_TRUE(term.wait_until([&](const std::vector<std::string>& rows) {
                const std::string now = countdown_of(rows);
                return !now.empty() && now != countdown;
            }));
            ASSERT_TRUE(plain.wait_for_output("> ", printed_before)) << plain.output();
        } else {
            ASSERT_TRUE(term.wait_for_text(s.text));
            ASSERT_TRUE(plain.wait_for_output(s.text, printed_before)) << plain.output();
        }
        const std::vector<std::string> terminal_now = term.rows();
        EXPECT_EQ(printed_screen(plain.output().substr(printed_before)),
                  new_on_the_terminal(terminal_before, terminal_now));
        terminal_before = terminal_now;
        printed_before = plain.output().size();
        if (HasFailure()) return;
    }
    term.keys({"Enter"});
    plain.type("\n");
    EXPECT_EQ(term.wait_for_exit(), 0);
    EXPECT_EQ(plain.wait_for_exit(), 0);
}

} // namespace
} // namespace gh::testing
