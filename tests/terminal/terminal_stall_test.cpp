// A terminal that stops reading (a stopped tmux client, a stalled SSH link): the game's own
// pseudo-terminal whose other end is never read, so that its buffer fills.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(stalled_terminal, sigterm_ends_the_game_within_a_second_with_the_shells_status) {
    int master = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    termios before{};
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("DISPLAY");
        setenv("TERM", "xterm-256color", 1);
        execl(GH_GAME_PROGRAM, GH_GAME_PROGRAM, "--terminal", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_EQ(tcgetattr(master, &before), 0);
    // Start the prompt, then make the game repaint again and again (each resize draws the
    // whole screen) without ever reading: the buffer fills and writes stop going through.
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(write(master, "x", 1), 1);
    for (int i = 0; i < 200; ++i) {
        size.ws_col = static_cast<unsigned short>(80 + i % 2);
        ioctl(master, TIOCSWINSZ, &size);
        std::this_thread::sleep_for(10ms);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended by itself";

    const auto asked = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - asked < 5s)
        std::this_thread::sleep_for(5ms);
    const auto took = std::chrono::steady_clock::now() - asked;
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "SIGTERM did not end the game";
    }
    EXPECT_LT(took, 1s);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's modes given back";
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    close(master);
}

} // namespace
