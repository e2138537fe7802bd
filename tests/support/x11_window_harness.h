// The window-test harness: starts a program that opens the runtime's window, finds that
// window on the X display, drives it with XTEST keys and client requests, reads its pixels
// back and decodes them into the 80 x 25 text grid. Used by every window test and by the
// whole-process benchmarks. Single-threaded: one harness, one X connection, one program.
//
// Every wait polls against a deadline; nothing sleeps a fixed time and hopes.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay; // Xlib's Display, kept out of the tests' headers

namespace gh::testing {

using std::chrono::milliseconds;

// Generous: CI machines are loaded and sanitizer builds are slow. Deadlines only catch hangs.
constexpr milliseconds window_deadline{30000};

struct program_launch {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment; // extra NAME=value entries
    std::string faketime;                 // e.g. "+0 x20": run under faketime -f
};

// Window pixels as 0x00RRGGBB, row by row from the top.
struct capture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// One decoded cell. Colours are text palette indices 0-15; unknown_colour where the picture
// cannot tell (the foreground of a blank cell, the background of a full block).
constexpr uint8_t unknown_colour = 0xFF;
struct decoded_cell {
    uint8_t character = 0;
    uint8_t fg = unknown_colour;
    uint8_t bg = unknown_colour;
    bool known = false; // false: colours outside the palette or no glyph has this shape
    bool operator==(const decoded_cell&) const = default;
};
std::string describe(const decoded_cell& cell);

struct decoded_screen {
    int32_t columns = 80;
    int32_t rows = 25;
    std::vector<decoded_cell> cells; // row by row
    const decoded_cell& at(int32_t column, int32_t row) const {
        return cells[row * columns + column];
    }
    // Row (0-based) as text; cells that did not decode show as '?'.
    std::string row_text(int32_t row) const;
};

// Decoding against the built-in 8 x 16 font and the default text palette.
// True when the colour (0x00RRGGBB) is one of the 16 text colours.
bool in_text_palette(uint32_t rgb);
// A cell's pixels, stride in pixels.
decoded_cell decode_cell(const uint32_t* pixels, int32_t stride);
// The 80 x 25 grid from the picture's top-left 640 x 400 pixels, or from a scaled picture
// sampled at the centre of each frame pixel (full screen without smoothing).
decoded_screen decode_screen(const capture& picture, float scale_x = 1.0f, float scale_y = 1.0f,
                             int32_t offset_x = 0, int32_t offset_y = 0);
// What a page cell (character, attribute) looks like once drawn and decoded: the form to
// compare captures with. blink_phase 1 hides blinking characters.
decoded_cell expected_cell(uint8_t character, uint8_t attribute, int32_t blink_phase);

// Writes a capture as a binary PPM image (for looking at a failed test's window).
bool save_ppm(const capture& picture, const std::string& path);

struct window_geometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The display of the desktop tests: an Xvfb with a window manager (openbox) and the server's
// key auto-repeat on, as scripts/test starts it ($GH_DESKTOP_DISPLAY); empty when there is none.
std::string desktop_display();

// What xprop prints for a window's WM_CLASS ("WM_CLASS(STRING) = ..."), the window chosen by
// xprop's selector ("-id 0x1234", "-name Title") on the display given ("" for $DISPLAY).
std::string xprop_window_class(const std::string& display, const std::string& selector);

// Polls until done() holds; false at the deadline.
bool wait_until(const std::function<bool()>& done, milliseconds deadline = window_deadline);

// Modifier bits for key presses.
constexpr unsigned key_shift = 1, key_control = 2, key_alt = 4;

class x11_window_harness {
  public:
    x11_window_harness(); // connects to $DISPLAY
    // Connects to the named display; the programs it starts get DISPLAY set to it.
    explicit x11_window_harness(const std::string& display_name);
    ~x11_window_harness(); // ends the program if it still runs, closes the connection
    x11_window_harness(const x11_window_harness&) = delete;
    x11_window_harness& operator=(const x11_window_harness&) = delete;

    // False when there is no X display (window tests skip then).
    bool available() const { return display_ != nullptr; }
    std::string error() const { return error_; }

    bool start(const program_launch& launch);
    // Starts the program, finds its window, moves it to the corner, gives it the focus and
    // waits for its first screen. False with error() saying which step failed.
    bool open_program(const program_launch& launch,
                      const std::function<bool(const decoded_screen&)>& first_screen);
    pid_t pid() const { return pid_; }

    // The program's window, titled "Untitled" (freeglut sets no _NET_WM_PID without a window
    // manager), new since start() and viewable. False at the deadline.
    bool find_window(milliseconds deadline = window_deadline);
    // Without a window manager a new window may sit a pixel off screen, and XGetImage of a
    // window not wholly on screen fails: move it to the top-left corner.
    bool move_to_origin();
    void focus();
    window_geometry geometry();
    bool wait_for_geometry(const std::function<bool(const window_geometry&)>& wanted,
                           milliseconds deadline = window_deadline);

    // XTEST keys go to the focused window.
    void press(unsigned long keysym, unsigned modifiers = 0);
    void release(unsigned long keysym, unsigned modifiers = 0);
    void tap(unsigned long keysym, unsigned modifiers = 0);
    void type_text(const std::string& text);

    // The size of the screen (full screen without a window manager fills it).
    window_geometry screen_size();
    // Sizes the window takes, as the X server reports them (ConfigureNotify), from the call
    // of watch_size_changes on: no change between two looks at the window is missed.
    void watch_size_changes();
    std::vector<std::pair<int32_t, int32_t>> size_changes();

    // Titles of the viewable top-level windows; a message box is a window of its own.
    std::vector<std::string> window_titles();
    // Under a window manager: the titles of its client windows from the bottom of the stack
    // to the top (_NET_CLIENT_LIST_STACKING), and the title of the window with the keyboard
    // focus ("" for none or an untitled one).
    std::vector<std::string> stacking_titles();
    std::string focused_title();
    // Waits for a viewable top-level window with this title and gives it the keyboard focus,
    // so that the next XTEST keys go to it (a message box, say).
    bool focus_window_titled(const std::string& title, milliseconds deadline = window_deadline);

    void request_close();                               // WM_DELETE_WINDOW client message
    void request_resize(int32_t width, int32_t height); // a client's XResizeWindow

    std::optional<capture> capture_window();
    // Captures until the decoded screen satisfies the test or the deadline passes; the last
    // capture and its decoding are kept for failure messages.
    bool wait_for_screen(const std::function<bool(const decoded_screen&)>& wanted,
                         milliseconds deadline = window_deadline);
    bool wait_for_capture(const std::function<bool(const capture&)>& wanted,
                          milliseconds deadline = window_deadline);
    const decoded_screen& last_screen() const { return last_screen_; }
    const capture& last_capture() const { return last_capture_; }

    // The program's exit code, or nothing at the deadline (or when it died from a signal).
    std::optional<int> wait_exit(milliseconds deadline = window_deadline);
    // The signal that ended the program, 0 when none did (as far as wait_exit has seen).
    int end_signal() const { return end_signal_; }

    // The program's window (an X window id), 0 before find_window.
    unsigned long window() const { return window_; }

    // The test ended the X server: the harness lets go of its dead connection without another
    // word to the server (any Xlib call would now end the test process) and only waits for or
    // ends the program from here on.
    void server_gone();

  private:
    explicit x11_window_harness(const char* display_name);
    void modifiers(unsigned modifiers, bool down);
    void key_event(unsigned long keysym, bool down);
    void end_program();

    ::_XDisplay* display_ = nullptr;
    std::string display_name_; // empty: $DISPLAY, as the programs inherit it
    unsigned long window_ = 0;
    std::vector<unsigned long> windows_before_start_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int end_signal_ = 0;
    std::string error_;
    capture last_capture_;
    decoded_screen last_screen_;
    std::vector<std::pair<int32_t, int32_t>> sizes_seen_;
};

} // namespace gh::testing
