// An X server without OpenGL (GLX), as many reached over SSH or VNC: from a terminal the game
// plays there, with no terminal as plain lines; asked for the window, it says in one sentence
// what is missing and ends with code 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/texts.h"
#include "tests/support/tmux_harness.h"
#include "tests/support/x11_private_server.h"

namespace gh::testing {
namespace {

const std::string no_opengl_sentence = "Gravenhold cannot open its window: the X display at "
                                       "DISPLAY=\"";

class no_opengl : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << server.error(); }
    private_x_server server{24, false, false};
};

TEST_F(no_opengl, from_a_terminal_the_game_plays_in_the_terminal) {
    tmux_terminal term({GH_GAME_PROGRAM}, 80, 25, {{"DISPLAY", server.name()}});
    ASSERT_EQ(term.error(), "");
    EXPECT_TRUE(term.wait_for_row(6, std::string(texts::introduction[3])));
}

TEST_F(no_opengl, asked_for_the_window_it_says_what_is_missing_and_ends_with_code_1) {
    tmux_terminal term({GH_GAME_PROGRAM, "--window"}, 80, 25, {{"DISPLAY", server.name()}});
    ASSERT_EQ(term.error(), "");
    EXPECT_EQ(term.wait_for_exit(), 1);
    // The sentence wraps at the terminal's edge; the next test reads it whole.
    EXPECT_TRUE(term.wait_for_text(no_opengl_sentence + server.name()));
}

TEST_F(no_opengl,
       with_no_terminal_it_plays_as_plain_lines_and_asked_for_the_window_it_says_why_not) {
    std::string introduction;
    for (const std::string_view line : texts::introduction)
        introduction += std::string(line) + "\n";
    const struct {
        const char* option;
        std::string output;
        int status;
    } cases[] = {
        {"", introduction, 0}, // the end of the input ends it
        {" --window",
         no_opengl_sentence + server.name() +
             "\" offers no OpenGL (GLX) (gravenhold --terminal plays in a terminal instead).\n",
         1},
    };
    for (const auto& c : cases) {
        const std::string command =
            "DISPLAY=" + server.name() + " " GH_GAME_PROGRAM + c.option + " </dev/null 2>&1 | cat";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
        EXPECT_EQ(output, c.output);
        const std::string exit_code = "DISPLAY=" + server.name() + " " GH_GAME_PROGRAM + c.option +
                                      " </dev/null >/dev/null 2>&1";
        const int status = std::system(exit_code.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.option;
    }
}

} // namespace
} // namespace gh::testing
