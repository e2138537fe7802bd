/*
 * Runs a command with its standard input and output on pipes held by the test and its standard
 * error in a temporary file, then lets the test write to it, read what it has written and wait for
 * its end. The constructor spawns the child. type and close_input feed the input pipe. collect
 * drains the non-blocking output pipe into output_, and output, wait_for_output and wait_for_exit
 * all call it while polling against a deadline. status_ is set once the child is reaped, and the
 * destructor kills and reaps only a child not reaped yet. run_piped chains these calls for one run
 * from input to exit.
 */
#include "tests/support/pipe_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/write_all.h"

extern char** environ;

namespace gh::testing {

namespace {

using clock_type = std::chrono::steady_clock;

// The environment as it is, without DISPLAY and the names given, then the entries given.
std::vector<std::string> environment_with(const std::vector<std::string>& entries) {
    // Builds a new list rather than editing environ, so the test process keeps its own
    // environment. An inherited entry whose name matches a given entry is dropped and the given
    // one appended at the end: environ holding "TERM=xterm" with entries {"TERM=dumb"} ends with
    // "TERM=dumb" and no "TERM=xterm".
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An entry without '=' makes find return npos, so the whole entry is taken as its name.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == "DISPLAY";
        for (const std::string& given : entries)
            replaced = replaced || given.substr(0, given.find('=')) == name;
        if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), entries.begin(), entries.end());
    return result;
}

// Maps a waitpid status to a shell-style code: a normal exit gives its code, a death by SIGKILL
// (9) gives 137, and anything else gives -1.
int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

piped_program::piped_program(std::vector<std::string> command,
                             std::vector<std::string> environment) {
    int to_program[2], from_program[2];
    // O_CLOEXEC keeps the test's own ends out of other children; the child still gets the ends
    // dup2'd onto 0 and 1, because dup2 clears the flag on the copy.
    if (pipe2(to_program, O_CLOEXEC) != 0 || pipe2(from_program, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    char error_name[] = "/tmp/gravenhold-pipe-stderr-XXXXXX";
    const int error_fd = mkstemp(error_name);
    error_path_ = error_name;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_program[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_program[1], STDOUT_FILENO);
    // Without the temporary file, the child inherits the test's own standard error.
    if (error_fd >= 0) posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
    // argv and envp point into command and entries, which both outlive the posix_spawnp call.
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment_with(environment);
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends so that the output pipe reads end of file once the child
    // is gone, and so the child sees end of input when input_ is closed.
    close(to_program[0]);
    close(from_program[1]);
    if (error_fd >= 0) close(error_fd);
    input_ = to_program[1];
    output_fd_ = from_program[0];
    // Non-blocking, so collect can read until the pipe is empty without stalling.
    fcntl(output_fd_, F_SETFL, O_NONBLOCK);
    // pid_ set to 0 keeps the destructor and wait_for_exit from touching any process.
    if (spawned != 0) {
        pid_ = 0;
        error_ = std::string("spawn ") + command[0] + ": " + std::strerror(spawned);
    }
}

piped_program::~piped_program() {
    // A child already reaped by wait_for_exit is skipped, since its pid may by now belong to
    // another process.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_fd_ >= 0) close(output_fd_);
    if (!error_path_.empty()) unlink(error_path_.c_str());
}

void piped_program::type(const std::string& text) {
    // A program that ended makes the write fail with EPIPE, not kill the test.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    // SIGPIPE is ignored only for the length of the write, and the previous action is restored
    // afterwards.
    sigaction(SIGPIPE, &ignore, &old);
    if (input_ >= 0) write_all(input_, text);
    sigaction(SIGPIPE, &old, nullptr);
}

void piped_program::close_input() {
    // Closing gives the child end of file on its standard input; input_ set to -1 makes later type
    // calls do nothing.
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void piped_program::collect(int timeout_ms) {
    if (output_fd_ < 0) return;
    pollfd ready{output_fd_, POLLIN, 0};
    // Waits only for the first data; after that the loop reads without waiting until read fails
    // with EAGAIN (pipe empty) or returns 0.
    if (poll(&ready, 1, timeout_ms) <= 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(output_fd_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // output_fd_ set to -1 is what wait_for_output and wait_for_exit take as "no more output".
        if (n == 0) { // every writer is gone
            close(output_fd_);
            output_fd_ = -1;
        }
        return;
    }
}

const std::string& piped_program::output() {
    collect(0);
    return output_;
}

bool piped_program::wait_for_output(const std::string& text, std::size_t from,
                                    std::chrono::milliseconds deadline) {
    const auto end = clock_type::now() + deadline;
    for (;;) {
        // Each pass waits at most 20 ms for data, so the deadline is checked at least that often.
        collect(20);
        // Searching from `from` lets a test look only at output after a known offset, such as
        // output().size() taken before typing; a `from` beyond what has come never matches.
        if (output_.size() >= from && output_.find(text, from) != std::string::npos) return true;
        // Nothing more can come once the output is closed.
        if (clock_type::now() > end || output_fd_ < 0) return false;
    }
}

std::optional<int> piped_program::wait_for_exit(std::chrono::milliseconds deadline) {
    const auto end = clock_type::now() + deadline;
    while (!status_ && pid_ > 0) {
        int status = 0;
        // WNOHANG keeps the loop draining the pipe while the child runs, so a child that writes
        // more than the pipe holds is not left blocked and unable to exit.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = exit_code(status);
            break;
        }
        if (clock_type::now() > end) return std::nullopt;
        collect(20);
    }
    // What it wrote before the end is all in the pipe now.
    while (output_fd_ >= 0 && clock_type::now() < end)
        collect(20);
    return status_;
}

std::string piped_program::error_output() const {
    std::ifstream file(error_path_);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

piped_run run_piped(std::vector<std::string> command, const std::string& input,
                    std::vector<std::string> environment) {
    piped_program program(std::move(command), std::move(environment));
    piped_run run;
    // A failed start gives an empty output and no status.
    if (!program.error().empty()) return run;
    program.type(input);
    // Closing the input before waiting lets a program that reads to end of file finish.
    program.close_input();
    run.status = program.wait_for_exit();
    run.output = program.output();
    return run;
}

} // namespace gh::testing
