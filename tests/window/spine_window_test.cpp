// The process as a whole: the window it opens, how a close request ends it, and what happens
// when no X server answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x11_window_harness.h"

extern char** environ;

namespace gh::testing {
namespace {

using clock_type = std::chrono::steady_clock;

// Runs the game in its window with DISPLAY replaced; returns its exit code, or nothing if it
// had not ended by the deadline (it is then killed).
std::optional<int> run_with_display(const std::string& display, std::chrono::seconds deadline) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env_strings.emplace_back(*e);
    env_strings.push_back("DISPLAY=" + display);
    std::vector<char*> env;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = GH_GAME_PROGRAM;
    // The window asked for: without a display and a terminal the game would play as plain lines.
    std::string window = "--window";
    char* argv[] = {program.data(), window.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()) != 0) return {};
    const auto until = clock_type::now() + deadline;
    int status = 0;
    while (clock_type::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return {};
}

// A display number held free for as long as this lives: no server's socket, and a lock file
// naming this process, which makes an X server started meanwhile refuse the number (it sees
// the number in use by a live process) and other test runs pass it by.
class held_display_number {
  public:
    held_display_number() {
        for (int n = 300; n < 1000 && name_.empty(); ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(socket.c_str(), F_OK) == 0) continue;
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0) continue;
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
            const bool written = write(fd, pid, length) == length;
            close(fd);
            if (!written || access(socket.c_str(), F_OK) == 0) {
                unlink(lock.c_str());
                continue;
            }
            lock_ = lock;
            name_ = ":" + std::to_string(n);
        }
    }
    ~held_display_number() {
        if (!lock_.empty()) unlink(lock_.c_str());
    }
    held_display_number(const held_display_number&) = delete;
    held_display_number& operator=(const held_display_number&) = delete;
    const std::string& name() const { return name_; }

  private:
    std::string lock_;
    std::string name_;
};

TEST(spine, without_an_x_server_the_game_ends_with_a_non_zero_code) {
    const held_display_number free_display;
    ASSERT_FALSE(free_display.name().empty()) << "no display number could be held free";
    const std::optional<int> code = run_with_display(free_display.name(), std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value()) << "the program hung or died from a signal";
    EXPECT_NE(*code, 0);
}

TEST(spine, the_window_is_640_by_400_titled_untitled_and_a_close_request_ends_with_0) {
    x11_window_harness harness;
    if (!harness.available()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
    ASSERT_TRUE(harness.start({GH_GAME_PROGRAM, {}, {}, ""}));
    ASSERT_TRUE(harness.find_window()) << harness.error(); // found by its title, "Untitled"
    ASSERT_TRUE(harness.move_to_origin());
    ASSERT_TRUE(harness.wait_for_geometry(
        [](const window_geometry& g) { return g.width == 640 && g.height == 400; }));
    const auto asked = clock_type::now();
    harness.request_close();
    const std::optional<int> code = harness.wait_exit();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - asked);
    ASSERT_TRUE(code.has_value()) << "the program did not end";
    EXPECT_EQ(*code, 0);
    // Reported, not asserted: timing belongs to the benchmarks.
    std::cout << "close request to process end: " << took.count() << " ms\n";
}

} // namespace
} // namespace gh::testing
