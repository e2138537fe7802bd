// A real terminal for the terminal front-end's tests: a tmux server of the test's own, one
// session per program, keys sent with send-keys, the screen read with capture-pane. The
// program runs inside a small shell wrapper that records the terminal's modes (stty -g)
// before and after it, its process id and its exit code, then keeps the pane open so that
// tmux's own flags (alternate screen, cursor, keypad) can be read after the end.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace gh::testing {

using namespace std::chrono_literals;

// Generous: only catches hangs (sanitizer builds on a loaded machine are slow).
constexpr std::chrono::milliseconds terminal_deadline = 60s;

// One cell of the screen as tmux shows it: its character (UTF-8) and its colours as SGR
// parameters ("38;5;34", "40"; "" for the terminal's default).
struct screen_cell {
    std::string character;
    std::string foreground;
    std::string background;
};

// True when the background is black in any of the forms a terminal is given it.
bool black_background(const screen_cell& cell);

class tmux_terminal {
  public:
    // Starts command (program and arguments) in a terminal of the given size. The program
    // gets no DISPLAY, TERM tmux-256color, and the extra environment given.
    tmux_terminal(std::vector<std::string> command, int columns = 80, int rows = 25,
                  std::vector<std::pair<std::string, std::string>> environment = {});
    ~tmux_terminal();
    tmux_terminal(const tmux_terminal&) = delete;
    tmux_terminal& operator=(const tmux_terminal&) = delete;

    // Empty when the session runs, else what went wrong.
    const std::string& error() const { return error_; }

    // The screen as text, one string per row, without trailing blanks.
    std::vector<std::string> rows() const;
    // The screen with its colours and attributes as escape sequences (capture-pane -e).
    std::string rows_with_attributes() const;
    // The screen cell by cell, trailing blanks included. A row cleared whole in a colour
    // (erased with bce) is empty: tmux keeps no cells for it.
    std::vector<std::vector<screen_cell>> cells() const;
    // Row r, 1-based ("" when there is no such row).
    std::string row(int r) const;

    // Waits until the screen satisfies the test; false at the deadline.
    bool wait_until(const std::function<bool(const std::vector<std::string>&)>& test,
                    std::chrono::milliseconds deadline = terminal_deadline) const;
    // Waits until some row contains the text.
    bool wait_for_text(const std::string& text,
                       std::chrono::milliseconds deadline = terminal_deadline) const;
    // Waits until row r (1-based) is exactly the text (trailing blanks aside).
    bool wait_for_row(int r, const std::string& text,
                      std::chrono::milliseconds deadline = terminal_deadline) const;

    // Keys by tmux's names ("Enter", "C-c", "BSpace", "Up", "M-x" ...), one after another.
    void keys(const std::vector<std::string>& names);
    // Text typed as it is.
    void type(const std::string& text);
    // Bytes sent as they are, whatever they mean (send-keys -H).
    void bytes(const std::string& raw);
    // Resizes the terminal, as a window manager resizing a terminal window does.
    void resize(int columns, int rows);

    // tmux's view of the pane in its format language ("#{cursor_x}", "#{pane_tty}" ...).
    std::string pane(const std::string& format) const;

    // The program's process id (0 when not known yet).
    pid_t program_pid() const;
    // Waits for the program to end; its exit code, or none at the deadline.
    std::optional<int> wait_for_exit(std::chrono::milliseconds deadline = terminal_deadline) const;
    // After the end: what of the terminal was not given back ("" when everything was): the
    // modes (stty), the alternate screen, the cursor's visibility, the keypad modes.
    std::string modes_not_restored() const;

    // Runs tmux on this test's server; the output, or none when tmux failed.
    static std::optional<std::string> tmux(const std::vector<std::string>& arguments);

  private:
    std::string read_file(const std::string& name) const;

    std::string session_;
    std::string directory_;
    std::string error_;
};

} // namespace gh::testing
