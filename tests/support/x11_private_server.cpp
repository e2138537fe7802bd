#include "tests/support/x11_private_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace gh::testing {

namespace {

using clock_type = std::chrono::steady_clock;
constexpr std::chrono::seconds start_deadline{30};

pid_t spawn(const std::vector<std::string>& arguments, const std::string& display, int keep_fd) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) close(fd);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The display number Xvfb writes to the -displayfd pipe once it accepts connections.
std::string read_display_number(int fd) {
    std::string number;
    const auto until = clock_type::now() + start_deadline;
    while (clock_type::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n') return number;
        number += c;
    }
    return "";
}

bool answers(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool window_manager_ready(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return false;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ready =
        XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data) XFree(data);
    XCloseDisplay(display);
    return ready;
}

} // namespace

private_x_server::private_x_server(int depth, bool window_manager, bool opengl) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    std::vector<std::string> arguments = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          "1280x1024x" + std::to_string(depth),
        "-nolisten", "tcp",        "-noreset"};
    if (!opengl) arguments.insert(arguments.end(), {"-extension", "GLX"});
    // -noreset: the server otherwise resets whenever its last client leaves (the check below
    // connects and leaves at once), refusing the connections that arrive meanwhile, such as the
    // test's own next one.
    server_ = spawn(arguments, "", fds[1]);
    close(fds[1]);
    const std::string number = read_display_number(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number;
    const auto until = clock_type::now() + start_deadline;
    while (!answers(name_)) {
        if (clock_type::now() >= until) {
            error_ = "Xvfb on " + name_ + " does not answer";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!window_manager) return;
    // openbox gives up when its first connection fails: started again until it manages
    // the screen.
    while (!window_manager_ready(name_)) {
        if (clock_type::now() >= until) {
            error_ = "openbox did not start on " + name_;
            return;
        }
        int status;
        if (window_manager_ <= 0 || waitpid(window_manager_, &status, WNOHANG) == window_manager_)
            window_manager_ = spawn({"openbox", "--sm-disable"}, name_, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

private_x_server::~private_x_server() {
    reap(window_manager_, SIGTERM);
    if (server_ > 0) kill_server();
}

void private_x_server::reap(pid_t& pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
}

void private_x_server::kill_server() {
    const pid_t killed = server_;
    reap(server_, SIGKILL);
    if (name_.empty()) return;
    // A killed server leaves its lock file and socket behind; they are ours to remove, so
    // that the number looks free again to scripts that pick numbers by those files.
    const std::string number = name_.substr(1);
    const std::string lock = "/tmp/.X" + number + "-lock";
    // (A server started with -displayfd may keep no lock file at all.)
    std::ifstream lock_file(lock);
    long owner = 0;
    const bool has_lock = static_cast<bool>(lock_file >> owner);
    if (!has_lock || owner == killed) {
        std::remove(("/tmp/.X11-unix/X" + number).c_str());
        if (has_lock) std::remove(lock.c_str());
    }
}

} // namespace gh::testing
