// The terminal the game can be played in: the terminal library (ncursesw) below the terminal
// front-end. It decodes the terminal's key sequences and gives the terminal back as it was;
// the picture itself is written as bytes by the front-end. Nothing else includes curses.
//
// Threads: one thread (the terminal loop) opens the session and reads and writes through it;
// terminal_session::close may be called from any thread (the process end), once or more.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

namespace gh::platform {

// Keys that terminals send as sequences (or as single control bytes).
enum class named_key : uint8_t {
    enter,
    backspace,
    tab,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    delete_key,
    f1, // f1 + n - 1 is Fn, up to F12
    f12 = f1 + 11,
};

// Modifier bits, as the terminal reports them.
constexpr uint8_t modifier_shift = 1;
constexpr uint8_t modifier_alt = 2;
constexpr uint8_t modifier_ctrl = 4;

// One key from the terminal.
struct terminal_key {
    enum class kind : uint8_t {
        none,      // nothing arrived in time
        character, // a character: a Unicode code point, control bytes (1-31, 127) included
        named,     // a key of named_key
        resized,   // the terminal changed its size
        hung_up,   // the terminal is gone (no more input will come)
    };
    kind what = kind::none;
    char32_t character = 0;
    named_key key = named_key::enter;
    uint8_t modifiers = 0; // modifier_* bits; Alt also for Escape-prefixed characters
};

class terminal_session {
  public:
    // Opens the terminal on the given descriptors with the terminal type `type` (nullptr:
    // $TERM; xterm's, after a line on stderr, when this machine does not know it): no echo, raw
    // keys (Ctrl+C and Ctrl+Z are keys, not signals), the keypad's sequences, the alternate screen
    // when draw is true, and the terminal given back on a crash or a stop. nullptr when the
    // terminal library refuses, or when draw is true and the terminal cannot place its cursor
    // (TERM=dumb).
    static std::unique_ptr<terminal_session> open(int input_fd, int output_fd, const char* type,
                                                  bool draw);
    ~terminal_session();

    // Waits up to timeout_ms (0: only what is there) for one key.
    terminal_key read_key(int32_t timeout_ms);
    // Writes bytes to the terminal; what does not go through within a short time (a terminal
    // that does not read) is dropped, and repaint_needed says so.
    void write(std::string_view bytes);
    // True once after the terminal's contents became unknown: bytes were dropped, or the
    // process was stopped and continued (the shell wrote over the screen meanwhile).
    bool repaint_needed();
    // Ctrl+Z: gives the terminal back, stops the job, and takes the terminal again when it is
    // continued (fg). False, and nothing happens, when no shell with job control could
    // continue it.
    bool suspend();

    // Columns and rows as the terminal says now.
    void size(int32_t& columns, int32_t& rows) const;
    // Colours the terminal offers: 0 when its description names none (vt100, vt220), else
    // 16777216 when $COLORTERM says truecolor or 24bit, else what the description says (8,
    // 16, 256 ...).
    int32_t colours() const;
    // True when the terminal's description has the capability: a string ("civis", "rev") or
    // a flag ("bce").
    bool offers(const char* capability) const;
    // Gives the terminal back as it was: attributes, cursor, keypad, screen and modes. Any
    // thread; later calls and every other call after it do nothing.
    void close();

    terminal_session(const terminal_session&) = delete;
    terminal_session& operator=(const terminal_session&) = delete;

    struct state;

  private:
    explicit terminal_session(std::unique_ptr<state> s);
    std::unique_ptr<state> state_;
};

// True when the descriptor is a terminal.
bool is_terminal(int fd);
// True when both descriptors are the same terminal device.
bool same_terminal(int fd_a, int fd_b);

// Calls on_end (from a signal handler: it must only store to atomics) when the process is
// asked to end from outside: SIGTERM, SIGHUP (the terminal hung up) or SIGINT. The exit status
// is then 128 plus the signal's number (note_end_signal).
void on_end_signals(void (*on_end)());

} // namespace gh::platform
