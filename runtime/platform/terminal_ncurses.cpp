// The terminal through ncursesw: terminfo's key sequences decoded by the library (with the
// modified forms xterm-like terminals send, which terminfo names kUP5, kLFT3 ...), and the
// terminal's modes saved at the start and given back at the end. The library never draws: the
// front-end writes its own bytes, and the library's screen stays untouched so that reading a
// key never makes it repaint.
#include "runtime/platform/terminal.h"

#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

namespace gh::platform {

struct terminal_session::state {
    SCREEN* screen = nullptr;
    FILE* in = nullptr;
    FILE* out = nullptr;
    int input_fd = -1;
    int output_fd = -1;
    bool draw = false;
    bool closed = false;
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
    {KEY_A1, named_key::home, 0},   // keypad 7
    {KEY_END, named_key::end, 0},
    {KEY_SELECT, named_key::end, 0}, // "\e[4~" where terminfo calls it Select
    {KEY_C1, named_key::end, 0},     // keypad 1
    {KEY_PPAGE, named_key::page_up, 0},
    {KEY_A3, named_key::page_up, 0}, // keypad 9
    {KEY_NPAGE, named_key::page_down, 0},
    {KEY_C3, named_key::page_down, 0}, // keypad 3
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

terminal_key from_curses_code(int code) {
    for (const curses_row& row : curses_keys)
        if (row.code == code) return named(row.key, row.modifiers);
    if (code >= KEY_F(1) && code <= KEY_F(63)) {
        const int n = code - KEY_F(1);
        return named(static_cast<named_key>(static_cast<int>(named_key::f1) + n % 12),
                     function_key_modifiers[n / 12]);
    }
    if (const char* name = keyname(code)) {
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

// Wide characters need a character set that has them; the terminal's bytes are UTF-8 where
// the environment names none.
void choose_character_set() {
    const char* set = std::setlocale(LC_CTYPE, "");
    if (set == nullptr || std::strcmp(set, "C") == 0 || std::strcmp(set, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void (*end_signal_handler)() = nullptr;

void on_end_signal(int) {
    if (end_signal_handler) end_signal_handler();
}

// What the picture changed and the library does not know about: attributes and the cursor.
constexpr std::string_view picture_reset = "\033[0m\033[?25h";

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return; // the terminal is gone
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

std::unique_ptr<terminal_session> terminal_session::open(int input_fd, int output_fd,
                                                         const char* type, bool draw) {
    choose_character_set();
    auto s = std::make_unique<state>();
    s->input_fd = input_fd;
    s->output_fd = output_fd;
    s->draw = draw;
    s->in = fdopen(dup(input_fd), "r");
    s->out = fdopen(dup(output_fd), "w");
    if (!s->in || !s->out) return nullptr;
    s->screen = newterm(type, s->out, s->in);
    if (!s->screen) return nullptr;
    raw();
    noecho();
    nonl(); // Enter is 13 and Ctrl+J 10, as the keyboard has them
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(25);
    define_other_cursor_key_forms();
    // The library's first refresh: alternate screen, keypad mode, a clear screen. It is the
    // only picture the library draws.
    if (draw) refresh();
    return std::unique_ptr<terminal_session>(new terminal_session(std::move(s)));
}

terminal_session::terminal_session(std::unique_ptr<state> s) : state_(std::move(s)) {}

terminal_session::~terminal_session() {
    close();
    std::lock_guard guard(state_->lock);
    delscreen(state_->screen);
    std::fclose(state_->in);
    std::fclose(state_->out);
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
    wtimeout(stdscr, timeout_ms);
    wint_t ch = 0;
    const int got = wget_wch(stdscr, &ch);
    if (got == ERR) return {};
    if (got == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
            // The library marks its screen for a repaint after a resize; let it happen now,
            // before the front-end draws, not at some later key.
            if (state_->draw) refresh();
            terminal_key resized;
            resized.what = terminal_key::kind::resized;
            return resized;
        }
        return from_curses_code(static_cast<int>(ch));
    }
    terminal_key k;
    k.what = terminal_key::kind::character;
    k.character = static_cast<char32_t>(ch);
    if (ch == 27) {
        // Escape followed at once by more (the library has already waited its Escape delay
        // for a sequence it knows): the Alt form of what follows.
        wtimeout(stdscr, 0);
        wint_t next = 0;
        const int then = wget_wch(stdscr, &next);
        if (then == OK) {
            k.character = static_cast<char32_t>(next);
            k.modifiers = modifier_alt;
        } else if (then == KEY_CODE_YES && next != KEY_RESIZE) {
            k = from_curses_code(static_cast<int>(next));
            if (k.what != terminal_key::kind::none) k.modifiers |= modifier_alt;
        }
    }
    return k;
}

void terminal_session::write(std::string_view bytes) {
    std::lock_guard guard(state_->lock);
    if (state_->closed) return;
    write_all(state_->output_fd, bytes);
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
    if (const char* colorterm = std::getenv("COLORTERM")) {
        if (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)
            return 16777216;
    }
    std::lock_guard guard(state_->lock);
    const int n = tigetnum(const_cast<char*>("colors"));
    return n > 0 ? n : 8;
}

void terminal_session::close() {
    std::lock_guard guard(state_->lock);
    if (state_->closed) return;
    state_->closed = true;
    if (state_->draw) write_all(state_->output_fd, picture_reset);
    endwin(); // modes as they were, keypad off, the normal screen back
    std::fflush(state_->out);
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
