// An X server of a test's own: an Xvfb on a display number it picks itself, optionally with a
// window manager (openbox). For tests that end the server, or that need a screen of another
// depth than the shared servers have. Nothing else uses it, so ending it harms no other test.
#pragma once
#include <sys/types.h>

#include <string>

namespace gh::testing {

class private_x_server {
  public:
    // depth: bits per pixel of the screen (24, 16, ...). window_manager: start openbox and
    // wait until it manages the screen. opengl false: the server offers no GLX, as many
    // servers reached over SSH or VNC.
    private_x_server(int depth, bool window_manager, bool opengl = true);
    ~private_x_server(); // ends openbox and the server if they still run
    private_x_server(const private_x_server&) = delete;
    private_x_server& operator=(const private_x_server&) = delete;

    bool running() const { return !name_.empty() && error_.empty(); }
    std::string error() const { return error_; }
    std::string name() const { return name_; } // ":N"

    // Kills the server at once (SIGKILL, as a crash would end it) and waits until it is gone.
    void kill_server();

  private:
    void reap(pid_t& pid, int signal);
    pid_t server_ = -1;
    pid_t window_manager_ = -1;
    std::string name_;
    std::string error_;
};

} // namespace gh::testing
