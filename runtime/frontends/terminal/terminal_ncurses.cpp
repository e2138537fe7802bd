// The terminal through ncursesw: terminfo's key sequences decoded by the library (with the
// modified forms xterm-like terminals send, which terminfo names kUP5, kLFT3 ...), the rest of
// an escape sequence read whole and decoded by terminal_sequences. The library only reads
// keys: its output goes nowhere, so it never draws or changes the terminal's modes. The modes,
// the alternate screen and the keypad mode are set and given back here (terminal_handover),
// and the front-end writes its own bytes through a descriptor of its own that never blocks.
#include "runtime/frontends/terminal/escape_sequences.h"
#include "runtime/frontends/terminal/terminal.h"

#include "runtime/frontends/terminal/terminal_handover.h"
#include "runtime/frontends/terminal/terminal_sequences.h"
#include "runtime/platform/process.h"

#include <fcntl.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace gh::platform {

struct terminal_session::state {
    SCREEN* screen = nullptr;
    FILE* in = nullptr;
    FILE* out = nullptr; // the library's output: nowhere
    int input_fd = -1;
    int output_fd = -1; // the terminal, opened anew without blocking
    bool draw = false;
    bool closed = false;
    bool dropped = false; // bytes were dropped: the picture on the terminal is not known
    // Held while the library is called or bytes are written: close may come from any thread.
    std::recursive_mutex lock;
};

namespace {

// Keys whose modified forms terminfo lists under extended names such as "kUP5": the base name
// and the key. The digit after it is 1 + the modifier bits (xterm's encoding: 1 Shift, 2 Alt,
// 4 Ctrl), the same bits as modifier_*.
struct extended_name {
    const char* base;
    named_key key;
};
constexpr extended_name extended_names[] = {
    {"kUP", named_key::up},         {"kDN", named_key::down},       {"kLFT", named_key::left},
    {"kRIT", named_key::right},     {"kHOM", named_key::home},      {"kEND", named_key::end},
    {"kPRV", named_key::page_up},   {"kNXT", named_key::page_down}, {"kIC", named_key::insert},
    {"kDC", named_key::delete_key},
};

// The library's plain key constants.
struct curses_row {
    int code;
    named_key key;
    uint8_t modifiers;
};
const curses_row curses_keys[] = {
    {KEY_UP, named_key::up, 0},
    {KEY_DOWN, named_key::down, 0},
    {KEY_LEFT, named_key::left, 0},
    {KEY_RIGHT, named_key::right, 0},
    {KEY_HOME, named_key::home, 0},
    {KEY_FIND, named_key::home, 0}, // "\e[1~" where terminfo calls it Find
    {KEY_END, named_key::end, 0},
    {KEY_SELECT, named_key::end, 0}, // "\e[4~" where terminfo calls it Select
    {KEY_PPAGE, named_key::page_up, 0},
    {KEY_NPAGE, named_key::page_down, 0},
    {KEY_IC, named_key::insert, 0},
    {KEY_DC, named_key::delete_key, 0},
    {KEY_ENTER, named_key::enter, 0},
    {KEY_BACKSPACE, named_key::backspace, 0},
    {KEY_BTAB, named_key::tab, modifier_shift},
    {KEY_SR, named_key::up, modifier_shift},
    {KEY_SF, named_key::down, modifier_shift},
    {KEY_SLEFT, named_key::left, modifier_shift},
    {KEY_SRIGHT, named_key::right, modifier_shift},
    {KEY_SHOME, named_key::home, modifier_shift},
    {KEY_SEND, named_key::end, modifier_shift},
    {KEY_SPREVIOUS, named_key::page_up, modifier_shift},
    {KEY_SNEXT, named_key::page_down, modifier_shift},
    {KEY_SIC, named_key::insert, modifier_shift},
    {KEY_SDC, named_key::delete_key, modifier_shift},
};

// Function keys beyond F12 are F1-F12 with modifiers, twelve at a time (xterm's terminfo):
// F13-F24 Shift, F25-F36 Ctrl, F37-F48 Ctrl+Shift, F49-F60 Alt, F61-F63 Alt+Shift.
constexpr uint8_t function_key_modifiers[] = {0,
                                              modifier_shift,
                                              modifier_ctrl,
                                              modifier_ctrl | modifier_shift,
                                              modifier_alt,
                                              modifier_alt | modifier_shift};

terminal_key named(named_key key, uint8_t modifiers) {
    terminal_key k;
    k.what = terminal_key::kind::named;
    k.key = key;
    k.modifiers = modifiers;
    return k;
}

// The keypad's keys in application mode, which some entries name: the characters they are
// with Num Lock on, as the window has them.
const struct {
    int code;
    const char* name; // extended names, where code is 0
    char32_t character;
} keypad_characters[] = {
    {KEY_A1, nullptr, '7'}, {KEY_A3, nullptr, '9'}, {KEY_B2, nullptr, '5'}, {KEY_C1, nullptr, '1'},
    {KEY_C3, nullptr, '3'}, {0, "kpADD", '+'},      {0, "kpSUB", '-'},      {0, "kpMUL", '*'},
    {0, "kpDIV", '/'},      {0, "kpDOT", '.'},      {0, "kpCMA", ','},      {0, "kpZRO", '0'},
};

terminal_key from_curses_code(int code) {
    for (const curses_row& row : curses_keys)
        if (row.code == code) return named(row.key, row.modifiers);
    const char* name = keyname(code);
    for (const auto& keypad : keypad_characters) {
        if (keypad.code == code || (keypad.name && name && std::strcmp(keypad.name, name) == 0)) {
            terminal_key k;
            k.what = terminal_key::kind::character;
            k.character = keypad.character;
            return k;
        }
    }
    if (code >= KEY_F(1) && code <= KEY_F(63)) {
        const int n = code - KEY_F(1);
        return named(static_cast<named_key>(static_cast<int>(named_key::f1) + n % 12),
                     function_key_modifiers[n / 12]);
    }
    if (name) {
        for (const extended_name& e : extended_names) {
            const std::size_t length = std::strlen(e.base);
            if (std::strncmp(name, e.base, length) != 0) continue;
            const char digit = name[length];
            if (digit >= '2' && digit <= '8' && name[length + 1] == '\0')
                return named(e.key, static_cast<uint8_t>(digit - '1'));
        }
    }
    return {};
}

// Terminals that ignore the keypad mode send the cursor keys in their normal-mode form, and
// Home and End have several forms besides the one terminfo names (VT220, rxvt).
void define_other_cursor_key_forms() {
    const struct {
        const char* sequence;
        int code;
    } forms[] = {{"\033[A", KEY_UP},   {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},
                 {"\033[D", KEY_LEFT}, {"\033[H", KEY_HOME},  {"\033[F", KEY_END},
                 {"\033OH", KEY_HOME}, {"\033OF", KEY_END},   {"\033[1~", KEY_HOME},
                 {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END}};
    for (const auto& form : forms)
        if (key_defined(form.sequence) == 0) define_key(form.sequence, form.code);
}

// One character or key code from the library. The bytes are decoded as UTF-8 here, not by the
// library, which drops everything that came with a byte that is no UTF-8: such a byte is one
// U+FFFD, and what follows it is read as usual. OK, KEY_CODE_YES or ERR, as wget_wch.
int read_unit(int timeout_ms, wint_t& unit) {
    wtimeout(stdscr, timeout_ms);
    const int first = wgetch(stdscr);
    if (first == ERR) return ERR;
    unit = static_cast<wint_t>(first);
    if (first >= KEY_MIN) return KEY_CODE_YES;
    if (first < 0x80) return OK;
    int more = 0;
    char32_t value = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        more = 1;
        value = static_cast<char32_t>(first & 0x1F);
    } else if (first >= 0xE0 && first <= 0xEF) {
        more = 2;
        value = static_cast<char32_t>(first & 0x0F);
    } else if (first >= 0xF0 && first <= 0xF4) {
        more = 3;
        value = static_cast<char32_t>(first & 0x07);
    }
    unit = 0xFFFD;
    for (int i = 0; i < more; ++i) {
        wtimeout(stdscr, 10); // the rest of a character comes with it
        const int next = wgetch(stdscr);
        if (next == ERR) return OK;
        if (next >= KEY_MIN || (next & 0xC0) != 0x80) {
            ungetch(next); // not part of it: the next key
            return OK;
        }
        value = value << 6 | static_cast<char32_t>(next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (more > 0 && value >= least[more] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
        unit = static_cast<wint_t>(value);
    return OK;
}

// Wide characters need a character set that has them; the terminal's bytes are UTF-8 where
// the environment names none.
void choose_character_set() {
    const char* set = std::setlocale(LC_CTYPE, "");
    if (set == nullptr || std::strcmp(set, "C") == 0 || std::strcmp(set, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void (*end_signal_handler)() = nullptr;

void on_end_signal(int signal) {
    note_end_signal(signal);
    if (end_signal_handler) end_signal_handler();
}

// The longest a write waits for a terminal that does not read, in 10 ms steps: the bytes
// are dropped after it (the next whole picture makes up for them), so that nothing, the
// process's end least of all, waits on a stalled terminal.
constexpr int write_waits = 5;

// True when every byte went out.
bool write_within_limit(int fd, std::string_view bytes) {
    for (int waits = 0; !bytes.empty();) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && waits++ < write_waits) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            return false; // gone, or not reading
        }
    }
    return true;
}

// The terminal's own description of an action, "" when it has none.
std::string capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? "" : value;
}

// The game's modes: every key as a byte (Ctrl+C, Ctrl+Z and Ctrl+S too), no echo, Enter as
// 13; output as the terminal had it.
termios program_modes(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

std::atomic<bool> window_resized{false};
void on_window_change(int) {
    window_resized.store(true);
}

void install_handler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// A shell with job control can continue a stopped job: the parent is in another process group
// of the same session. Without one, a stop would last for ever.
bool job_control() {
    const pid_t parent = getppid();
    return getpgid(parent) != getpgrp() && getsid(parent) == getsid(0);
}

// Test seam: GH_TEST_SHARED_TERMINAL set to anything but "" makes the game write through the
// shell's description as when the terminal cannot be opened anew (another user's, after su),
// so that tests reach that way without another user, who may not reach the program at all.
// Read once, at the start; both ways play the same game.
bool shared_terminal_for_tests() {
    const char* value = std::getenv("GH_TEST_SHARED_TERMINAL");
    return value != nullptr && *value != '\0';
}

} // namespace

std::unique_ptr<terminal_session> terminal_session::open(int input_fd, int output_fd,
                                                         const char* type, bool draw) {
    choose_character_set();
    auto s = std::make_unique<state>();
    s->input_fd = input_fd;
    s->draw = draw;
    s->in = fdopen(dup(input_fd), "r");
    s->out = std::fopen("/dev/null", "w");
    // A description of its own, so that not blocking does not change the shell's. Where the
    // terminal cannot be opened anew (another user's, after su) the shell's description is
    // shared, and the handover makes it non-blocking only while the game has the terminal.
    const std::string path = "/proc/self/fd/" + std::to_string(output_fd);
    s->output_fd = shared_terminal_for_tests()
                       ? -1
                       : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool shared = s->output_fd < 0;
    if (shared) s->output_fd = fcntl(output_fd, F_DUPFD_CLOEXEC, 0);
    if (!s->in || !s->out || s->output_fd < 0) return nullptr;
    // The library keeps its hands off stops and resizes when handlers are already there.
    if (draw) {
        install_handler(SIGWINCH, on_window_change);
        signal(SIGTSTP, SIG_IGN);
    }
    if (type == nullptr) type = std::getenv("TERM");
    s->screen = newterm(type, s->out, s->in);
    if (!s->screen) {
        // A type this machine has no description of (a newer terminal over SSH): the writer
        // makes its own sequences, and xterm's keys are what most terminals send.
        s->screen = newterm("xterm", s->out, s->in);
        if (!s->screen) return nullptr;
        // Before the alternate screen, so that it is still there after the game.
        if (draw)
            std::fprintf(stderr,
                         "Gravenhold does not know the terminal type \"%s\"; it uses "
                         "xterm's.\n",
                         type ? type : "");
    }
    // A terminal that cannot place the cursor (TERM=dumb) cannot show the page.
    if (draw && capability("cup").empty()) {
        delscreen(s->screen);
        s->screen = nullptr;
        return nullptr;
    }
    raw();
    noecho();
    nonl(); // Enter is 13 and Ctrl+J 10, as the keyboard has them
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE); // the entry's key sequences decoded (its output goes nowhere)
    meta(stdscr, TRUE);   // 8-bit input; the library's output (meta mode on) goes nowhere
    set_escdelay(25);
    define_other_cursor_key_forms();
    // Mouse reports are escape sequences read whole and dropped (read_key); as the entry's
    // mouse key the library would leave the report's bytes to be read as letters.
    const std::string mouse_key = capability("kmous");
    if (!mouse_key.empty()) define_key(mouse_key.c_str(), 0);
    if (draw) {
        termios shell{};
        tcgetattr(s->output_fd, &shell);
        const termios program = program_modes(shell);
        // The keypad stays in its normal mode: its digits and Enter are then what they are, in
        // every terminal. The cursor keys' normal forms are known to the library and below.
        // Mouse reporting off, which another program may have left on: its reports are no keys.
        const std::string enter =
            capability("smcup") + (mouse_key.empty() ? "" : std::string(sequences::mouse_off));
        // The cursor to the last row first, as full-screen programs leave it: where a terminal
        // without an alternate screen (GNU screen's default) has the shell go on. The cursor
        // shown only where the entry can hide it (a VT100 cannot).
        const std::string show_cursor =
            capability("cnorm").empty() ? "" : std::string(sequences::dectcem_show);
        const std::string leave =
            std::string(sequences::sgr_reset) + show_cursor + std::string(sequences::cup_last_row) +
            std::string(sequences::el_to_end) + capability("rmkx") + capability("rmcup");
        terminal_handover::arm(s->output_fd, shell, program, leave, enter, shared);
        tcsetattr(s->output_fd, TCSANOW, &program);
        write_within_limit(s->output_fd, enter);
    }
    return std::unique_ptr<terminal_session>(new terminal_session(std::move(s)));
}

terminal_session::terminal_session(std::unique_ptr<state> s) : state_(std::move(s)) {}

terminal_session::~terminal_session() {
    close();
    std::lock_guard guard(state_->lock);
    delscreen(state_->screen);
    std::fclose(state_->in);
    std::fclose(state_->out);
    ::close(state_->output_fd);
}

terminal_key terminal_session::read_key(int32_t timeout_ms) {
    std::unique_lock guard(state_->lock);
    if (state_->closed) {
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return {};
    }
    pollfd p{state_->input_fd, 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        terminal_key gone;
        gone.what = terminal_key::kind::hung_up;
        return gone;
    }
    terminal_key resized;
    resized.what = terminal_key::kind::resized;
    if (window_resized.exchange(false)) return resized;
    wint_t ch = 0;
    const int got = read_unit(timeout_ms, ch);
    if (got == ERR) return window_resized.exchange(false) ? resized : terminal_key{};
    if (got == KEY_CODE_YES)
        return ch == KEY_RESIZE ? resized : from_curses_code(static_cast<int>(ch));
    terminal_key k;
    k.what = terminal_key::kind::character;
    k.character = static_cast<char32_t>(ch);
    if (ch != 27) return k;
    // Escape followed at once by more that the library did not know (it has waited its
    // Escape delay): the whole sequence is read, and decoded or dropped as one.
    std::u32string after;
    for (;;) {
        wint_t next = 0;
        const int then = read_unit(after.empty() ? 0 : 10, next);
        if (then == ERR) break;
        if (then == KEY_CODE_YES) {
            if (!after.empty() || next == KEY_RESIZE) return {};
            // Escape before a key the library decoded: Alt and that key.
            k = from_curses_code(static_cast<int>(next));
            if (k.what != terminal_key::kind::none) k.modifiers |= modifier_alt;
            return k;
        }
        after += static_cast<char32_t>(next);
        if (after == U"[M") {
            // A mouse report of the oldest form: three bytes of button and place follow.
            for (int i = 0; i < 3; ++i) {
                wtimeout(stdscr, 10);
                if (wgetch(stdscr) == ERR) break;
            }
            return {};
        }
        if (escape_sequence_complete(after)) return decode_escape_sequence(after);
        if (after.size() > 32) return {}; // no key is that long
    }
    if (after.empty()) return k;                                 // Escape alone
    if (after.size() == 1) return decode_escape_sequence(after); // Alt+[ or Alt+O
    return {};                                                   // cut short: dropped
}

void terminal_session::write(std::string_view bytes) {
    std::lock_guard guard(state_->lock);
    if (state_->closed) return;
    if (!write_within_limit(state_->output_fd, bytes)) state_->dropped = true;
}

bool terminal_session::repaint_needed() {
    bool dropped = false;
    {
        std::lock_guard guard(state_->lock);
        dropped = std::exchange(state_->dropped, false);
    }
    return terminal_handover::continued() || dropped;
}

bool terminal_session::suspend() {
    if (!state_->draw || !job_control()) return false;
    // The whole job stops, as with Ctrl+Z in a cooked terminal; the handler gives the terminal
    // back first and takes it again after the continue.
    kill(0, SIGTSTP);
    return true;
}

void terminal_session::size(int32_t& columns, int32_t& rows) const {
    winsize ws{};
    if (ioctl(state_->output_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
        return;
    }
    columns = COLS;
    rows = LINES;
}

int32_t terminal_session::colours() const {
    std::lock_guard guard(state_->lock);
    const int n = tigetnum(const_cast<char*>("colors"));
    // A description without colours wins over $COLORTERM, which a terminal emulator sets for
    // whatever TERM runs in it.
    if (n <= 0) return 0;
    if (const char* colorterm = std::getenv("COLORTERM")) {
        if (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)
            return 16777216;
    }
    return n;
}

bool terminal_session::offers(const char* name) const {
    std::lock_guard guard(state_->lock);
    return !capability(name).empty() || tigetflag(const_cast<char*>(name)) > 0;
}

void terminal_session::close() {
    std::lock_guard guard(state_->lock);
    if (state_->closed) return;
    state_->closed = true;
    if (!state_->draw) return;
    terminal_handover::give_back();
    terminal_handover::disarm();
}

bool is_terminal(int fd) {
    return isatty(fd) == 1;
}

bool same_terminal(int fd_a, int fd_b) {
    struct stat a {
    }, b{};
    if (fstat(fd_a, &a) != 0 || fstat(fd_b, &b) != 0) return false;
    return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

void on_end_signals(void (*on_end)()) {
    end_signal_handler = on_end;
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

} // namespace gh::platform
