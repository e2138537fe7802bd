// How the game's pictures reach its terminal at the prompt, read from a terminal of the test's
// own byte by byte: a picture that changes only the countdown waits for the pace, a typed key's
// echo does not. Counted against the game's own time, the countdown each picture shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "game/texts.h"
#include "tests/support/pty_screen.h"
#include "tests/support/pty_slow_link.h"

namespace gh::testing {
namespace {

using namespace std::chrono_literals;

// Generous: only catches hangs.
constexpr std::chrono::milliseconds deadline = 60s;
// What the game allows: a countdown picture at most every 100 ms of its clock.
constexpr double pace_seconds = 0.1;

// The time left that row 2 shows, in seconds; none without a countdown.
std::optional<double> countdown_seconds(const std::string& row) {
    static const std::regex shape(" *(\\d{1,3}):(\\d{1,2}(\\.\\d*)?)");
    std::smatch m;
    if (!std::regex_match(row, m, shape)) return std::nullopt;
    return std::atof(m[1].str().c_str()) * 60 + std::atof(m[2].str().c_str());
}

// The row the player types on, the prompt's ">" and what was typed ("" when none shows it).
std::string typed_row(const pty_screen& s) {
    for (int r = 1; r <= 25; ++r)
        if (s.row(r) == ">" || s.row(r).rfind("> ", 0) == 0) return s.row(r);
    return "";
}

// The game on a terminal of the test's own; each packet read from it is one write of the game.
class game_pictures {
  public:
    explicit game_pictures(std::vector<std::string> launcher = {}) {
        std::vector<std::string> command = std::move(launcher);
        command.push_back(GH_GAME_PROGRAM);
        command.push_back("--terminal");
        link = std::make_unique<slow_link_terminal>(
            command, 80, 25, link_speed{}, std::vector<std::string>{"TERM=xterm-256color"});
    }

    // Waits until the screen satisfies the test after a packet; the packet's index.
    std::optional<std::size_t> wait_until(const std::function<bool(const pty_screen&)>& test) {
        const std::optional<std::size_t> found = link->wait_for(
            [&](const slow_link_terminal::packet& p) {
                screen.feed(p.bytes);
                return test(screen);
            },
            next, deadline);
        if (found) next = *found + 1;
        return found;
    }

    // Past the introduction, to the prompt of the first turn with its countdown running.
    bool at_the_prompt() {
        if (!wait_until([](const pty_screen& s) {
                return s.row(6) == std::string(texts::introduction[3]);
            }))
            return false;
        link->type("x");
        return wait_until([](const pty_screen& s) {
                   return typed_row(s) == ">" && countdown_seconds(s.row(2));
               })
            .has_value();
    }

    std::unique_ptr<slow_link_terminal> link;
    pty_screen screen{80, 25};
    std::size_t next = 0; // the first packet not yet fed to the screen
};

TEST(paced_terminal, the_countdown_alone_is_written_at_most_ten_times_a_second_of_game_time) {
    game_pictures game;
    ASSERT_EQ(game.link->error(), "");
    ASSERT_TRUE(game.at_the_prompt()) << game.screen.row(2);
    const double start = *countdown_seconds(game.screen.row(2));
    // The game's writes while its own clock runs five seconds, nothing typed: each one that
    // changes the countdown is a picture.
    constexpr double stretch = 5;
    int pictures = 0;
    std::string shown = game.screen.row(2);
    ASSERT_TRUE(game.wait_until([&](const pty_screen& s) {
        const std::optional<double> left = countdown_seconds(s.row(2));
        if (!left) return false;
        if (s.row(2) != shown) ++pictures;
        shown = s.row(2);
        return *left <= start - stretch;
    })) << shown;
    // Before pacing: 30 a second, one a pass of the prompt. The bound holds whatever the load,
    // which only makes pictures fewer; the slack is for a picture that shows the countdown of a
    // pass a little older than its write.
    EXPECT_LE(pictures, stretch / pace_seconds + 10);
    EXPECT_GT(pictures, 0);
}

// The game's clock at a tenth of the real one (faketime): a pace is a whole real second, so a
// loaded machine cannot make an echo that is written at once look held.
TEST(paced_terminal, a_typed_key_is_written_before_the_next_countdown_picture_could_be) {
    game_pictures game({"faketime", "-f", "+0 x0.1"});
    ASSERT_EQ(game.link->error(), "");
    ASSERT_TRUE(game.at_the_prompt()) << game.screen.row(2);
    // A first key, written as soon as it is echoed; the second key the moment that echo comes.
    game.link->type("q");
    ASSERT_TRUE(game.wait_until([](const pty_screen& s) { return typed_row(s) == "> Q"; }))
        << typed_row(game.screen);
    const double first = *countdown_seconds(game.screen.row(2));
    game.link->type("w");
    ASSERT_TRUE(game.wait_until([](const pty_screen& s) { return typed_row(s) == "> QW"; }))
        << typed_row(game.screen);
    const double second = *countdown_seconds(game.screen.row(2));
    // Held for the pace like the countdown, the second echo would show a countdown at least
    // two thirds of a pace after the first (the newest pass when the pace allows).
    EXPECT_LT(first - second, pace_seconds / 2) << first << " then " << second;
}

} // namespace
} // namespace gh::testing
