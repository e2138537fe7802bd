// A terminal that stops reading (a stopped tmux client, a stalled SSH link): the game's own
// pseudo-terminal whose other end the test leaves unread, so that its buffer fills; what the
// game writes once it is read again is shown by a tmux pane.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_harness.h"

namespace {

using namespace std::chrono_literals;
using gh::testing::tmux_terminal;

// The game on a pseudo-terminal of the test's own, so that the test decides when what it
// writes is read. With shared_terminal the game writes through the shell's description, as
// when it cannot open its terminal anew (after su to another user). The game's process id, or
// -1 when the fork failed.
pid_t start_game(int& master, winsize size, bool shared_terminal = false) {
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (shared_terminal) setenv("GH_TEST_SHARED_TERMINAL", "1", 1);
        unsetenv("DISPLAY");
        setenv("TERM", "xterm-256color", 1);
        execl(GH_GAME_PROGRAM, GH_GAME_PROGRAM, "--terminal", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Both with a terminal description of the game's own and with only the shell's.
class stalled_terminal_end : public ::testing::TestWithParam<bool> {};

TEST_P(stalled_terminal_end, sigterm_ends_the_game_with_the_shells_status) {
    int master = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    termios before{};
    const pid_t pid = start_game(master, size, GetParam());
    ASSERT_GE(pid, 0);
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
           std::chrono::steady_clock::now() - asked < 15s)
        std::this_thread::sleep_for(5ms);
    const auto took = std::chrono::steady_clock::now() - asked;
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "SIGTERM did not end the game within 15 s";
    }
    // Reported, not asserted: a loaded machine may take a while to run the handler's thread;
    // the deadline above catches the hang a held write loop made.
    std::cout << "SIGTERM to the end: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's modes given back";
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    close(master);
}

INSTANTIATE_TEST_SUITE_P(, stalled_terminal_end, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "shared_description" : "own_description";
                         });

// Passes what the game writes on to a terminal while reading is on; off, the game's output
// waits in the pseudo-terminal as it does before a stalled terminal.
class relay {
  public:
    relay(int from, int to) : thread_([this, from, to] { run(from, to); }) {}
    ~relay() {
        stop_ = true;
        thread_.join();
    }
    relay(const relay&) = delete;
    relay& operator=(const relay&) = delete;
    void set_reading(bool on) { reading_ = on; }

  private:
    void run(int from, int to) {
        char buffer[4096];
        while (!stop_) {
            if (!reading_) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            pollfd ready{from, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) continue;
            const ssize_t n = read(from, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return; // the game has ended
            for (ssize_t done = 0; done < n;) {
                const ssize_t written = write(to, buffer + done, static_cast<size_t>(n - done));
                if (written <= 0) return;
                done += written;
            }
        }
    }

    std::atomic<bool> reading_{true};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool shows_a_countdown(const std::string& row) {
    return row.find(':') != std::string::npos && row.find_first_of("0123456789") != row.npos;
}

// The game on a pseudo-terminal, killed at the end of the test whatever happened.
struct game_on_a_pseudo_terminal {
    int master = -1;
    pid_t pid = -1;
    explicit game_on_a_pseudo_terminal(winsize size) : pid(start_game(master, size)) {}
    ~game_on_a_pseudo_terminal() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    game_on_a_pseudo_terminal(const game_on_a_pseudo_terminal&) = delete;
    game_on_a_pseudo_terminal& operator=(const game_on_a_pseudo_terminal&) = delete;
};

// Writes cut off while the terminal did not read leave it showing part of a picture: once it
// reads again the game must draw the whole screen, not only what changed since then.
TEST(stalled_terminal, the_whole_screen_is_drawn_again_once_the_terminal_reads_again) {
    // tmux shows what the game writes: its pane runs a program that writes nothing, and the
    // relay writes to the pane's terminal.
    tmux_terminal shown({"sleep", "3600"});
    ASSERT_EQ(shown.error(), "");
    const std::string pane_tty = shown.pane("#{pane_tty}");
    const int pane = open(pane_tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(pane, 0) << pane_tty;
    struct closed_at_end {
        int fd;
        ~closed_at_end() { close(fd); }
    } pane_closed{pane};

    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    game_on_a_pseudo_terminal game(size);
    ASSERT_GE(game.pid, 0);
    relay terminal(game.master, pane);
    ASSERT_TRUE(shown.wait_for_text("brave enough to continue?"));
    ASSERT_EQ(write(game.master, "x", 1), 1);
    ASSERT_TRUE(shown.wait_for_text("Moves: 0"));
    ASSERT_EQ(write(game.master, "look", 4), 4);
    ASSERT_TRUE(shown.wait_for_text("> LOOK"));
    std::vector<std::string> expected = shown.rows();
    ASSERT_EQ(expected.size(), 25u);
    const std::string countdown_before = expected[1];
    ASSERT_TRUE(shows_a_countdown(countdown_before)) << countdown_before;
    const auto echo = std::find(expected.begin(), expected.end(), "> LOOK");
    ASSERT_NE(echo, expected.end());

    // The terminal stops reading; Ctrl+L asks for whole pictures until the game's writes no
    // longer go through and are cut off. What is typed then changes the screen meanwhile.
    terminal.set_reading(false);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(write(game.master, "\f", 1), 1);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(write(game.master, " around", 7), 7);
    *echo = "> LOOK AROUND";
    // The game has read every key once none waits on its side. The half second after gives
    // the echo's picture time to be cut off: then only the note of a cut-off write can bring
    // it to the terminal, which holds the last picture that went through, or part of it.
    const int game_side = open(ptsname(game.master), O_RDONLY | O_NOCTTY);
    ASSERT_GE(game_side, 0);
    int unread = 1;
    const auto deadline = std::chrono::steady_clock::now() + gh::testing::terminal_deadline;
    while (ioctl(game_side, FIONREAD, &unread) == 0 && unread > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    close(game_side);
    ASSERT_EQ(unread, 0) << "the game stopped reading keys";
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(waitpid(game.pid, nullptr, WNOHANG), 0) << "the game ended by itself";

    terminal.set_reading(true);
    // The whole screen as the game has it now, with a countdown that has moved on.
    std::string countdown = countdown_before;
    const bool whole = shown.wait_until([&](const std::vector<std::string>& rows) {
        if (rows.size() != expected.size() || !shows_a_countdown(rows[1]) ||
            rows[1] == countdown_before)
            return false;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (r != 1 && rows[r] != expected[r]) return false;
        countdown = rows[1];
        return true;
    });
    std::string screen;
    for (const std::string& row : shown.rows())
        screen += row + "\n";
    EXPECT_TRUE(whole) << "the screen once the terminal reads again:\n" << screen;
    // And the countdown is not frozen there.
    EXPECT_TRUE(shown.wait_until([&](const std::vector<std::string>& rows) {
        return rows.size() > 1 && shows_a_countdown(rows[1]) && rows[1] != countdown;
    })) << countdown;
}

} // namespace
