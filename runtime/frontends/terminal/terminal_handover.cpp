#include "runtime/frontends/terminal/terminal_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace gh::platform::terminal_handover {

namespace {

// Filled once by arm, before the handlers are installed; read by the handlers only.
constexpr std::size_t bytes_capacity = 256;
struct prepared_bytes {
    char data[bytes_capacity];
    std::size_t size = 0;
};
int terminal_fd = -1;
bool shared_description = false;
termios shell_modes{};
termios program_modes{};
prepared_bytes leave_bytes;
prepared_bytes enter_bytes;

std::atomic<bool> armed{false};
std::atomic<bool> given_back{false};
std::atomic<bool> was_continued{false};

constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

void copy_bytes(const std::string& from, prepared_bytes& to) {
    to.size = std::min(from.size(), bytes_capacity);
    std::memcpy(to.data, from.data(), to.size);
}

// Writes what goes through within about 100 ms: a terminal that reads nothing must not keep
// a dying or stopping process.
void write_some(const prepared_bytes& bytes) {
    const char* at = bytes.data;
    std::size_t left = bytes.size;
    for (int waits = 0; left > 0 && waits < 10;) {
        const ssize_t n = ::write(terminal_fd, at, left);
        if (n > 0) {
            at += n;
            left -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{terminal_fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
            ++waits;
        } else {
            return;
        }
    }
}

// On a description shared with the shell, whose programs expect a blocking terminal.
void set_non_blocking(bool on) {
    if (!shared_description) return;
    const int flags = fcntl(terminal_fd, F_GETFL);
    if (flags >= 0) fcntl(terminal_fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// A crash: the terminal back, then the signal's own default action (a core, the exit status).
void on_crash(int signal) {
    give_back();
    install(signal, SIG_DFL, 0);
    raise(signal);
}

void on_stop(int) {
    const int saved_errno = errno;
    give_back();
    // Stop as the default action would; the handler goes on from here after SIGCONT.
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    install(SIGTSTP, on_stop, SA_RESTART);
    // Continued in the background (bg, kill -CONT) or after a hang-up: taking the terminal
    // would stop the game again on SIGTTOU, for ever once the shell has gone. It ends as on a
    // hang-up instead, and what the ending writes does not stop it either.
    if (!armed.load() || tcgetpgrp(terminal_fd) == getpgrp()) {
        take_again();
    } else {
        install(SIGTTOU, SIG_IGN, 0);
        raise(SIGHUP);
    }
    errno = saved_errno;
}

// A continue without our stop (kill -STOP, then -CONT): the screen may have been written over.
void on_continue(int) {
    was_continued.store(true);
}

} // namespace

void arm(int fd, const termios& shell, const termios& program, const std::string& leave,
         const std::string& enter, bool shared) {
    terminal_fd = fd;
    shared_description = shared;
    set_non_blocking(true);
    shell_modes = shell;
    program_modes = program;
    copy_bytes(leave, leave_bytes);
    copy_bytes(enter, enter_bytes);
    given_back.store(false);
    armed.store(true);
    for (const int signal : crash_signals)
        install(signal, on_crash, SA_RESETHAND);
    install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
}

void give_back() {
    if (!armed.load() || given_back.exchange(true)) return;
    write_some(leave_bytes);
    set_non_blocking(false);
    tcsetattr(terminal_fd, TCSANOW, &shell_modes);
}

void take_again() {
    if (!armed.load() || !given_back.exchange(false)) return;
    set_non_blocking(true);
    tcsetattr(terminal_fd, TCSANOW, &program_modes);
    write_some(enter_bytes);
    was_continued.store(true);
}

bool continued() {
    return was_continued.exchange(false);
}

void disarm() {
    armed.store(false);
}

} // namespace gh::platform::terminal_handover
