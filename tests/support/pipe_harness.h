// A program on pipes, for the plain front-end's tests and figures: its standard input and
// output are pipes of the test's own, its standard error a file; it gets no DISPLAY. Output is
// collected as it comes; every wait polls against a deadline.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gh::testing {

using namespace std::chrono_literals;

// Generous: only catches hangs (sanitizer builds on a loaded machine are slow).
constexpr std::chrono::milliseconds pipe_deadline = 60s;

class piped_program {
  public:
    // Starts the command (program and arguments, looked up on PATH) with the environment
    // entries given set ("NAME=value") and DISPLAY unset.
    explicit piped_program(std::vector<std::string> command,
                           std::vector<std::string> environment = {});
    ~piped_program(); // a program still running is killed
    piped_program(const piped_program&) = delete;
    piped_program& operator=(const piped_program&) = delete;

    // Empty when the program runs, else what went wrong.
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }

    // Writes to its standard input (all of it, or as much as a program that ended took).
    void type(const std::string& text);
    // Ends its standard input.
    void close_input();

    // All it has written to its standard output so far.
    const std::string& output();
    // Waits until the output holds the text after `from` (a byte offset); false at the
    // deadline.
    bool wait_for_output(const std::string& text, std::size_t from = 0,
                         std::chrono::milliseconds deadline = pipe_deadline);
    // Waits for the end; the exit code, 128 plus the signal's number after a death by signal,
    // none at the deadline. The output is read to its end first.
    std::optional<int> wait_for_exit(std::chrono::milliseconds deadline = pipe_deadline);
    // What it wrote to its standard error.
    std::string error_output() const;

  private:
    void collect(int timeout_ms); // reads what is there, waiting up to timeout_ms for some

    pid_t pid_ = 0;
    int input_ = -1;
    int output_fd_ = -1;
    std::string output_;
    std::string error_path_;
    std::optional<int> status_;
    std::string error_;
};

// Runs the command to its end with all of `input` on its standard input: the whole output and
// the exit code (none when it did not end within the deadline).
struct piped_run {
    std::string output;
    std::optional<int> status;
};
piped_run run_piped(std::vector<std::string> command, const std::string& input,
                    std::vector<std::string> environment = {});

} // namespace gh::testing
