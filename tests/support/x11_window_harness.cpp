/*
 * Runs a graphical program under X for a test and reads its window back as text cells. start forks
 * the program, under faketime when asked, in a process group of its own; find_window waits for a
 * new viewable window titled Untitled; move_to_origin and focus place it and aim XTEST key events
 * at it. capture_window copies the window's pixels, and decode_screen samples them onto a 640x400
 * frame whose 8x16 cells are matched against the font's glyph shapes and the first 16 palette
 * colours. Every wait polls at poll_interval until a predicate holds or its deadline passes, and
 * end_program asks the window to close before killing the group.
 */
#include "tests/support/x11_window_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "runtime/fonts/fonts.h"

namespace gh::testing {

namespace {

using clock_type = std::chrono::steady_clock;
// Sleep between two checks in every polling loop below.
constexpr milliseconds poll_interval{10};

// ---- Decoding ---------------------------------------------------------------------------

using glyph_pattern = std::array<uint8_t, 16>; // bit 7 the left pixel

// Which code stands for a shape that several codes share: printable ASCII first, then the
// upper half, then the picture glyphs, and the blank codes last.
int code_rank(int c) {
    // Lower rank wins among codes with the same shape: if 32 and 255 drew the same pattern, 32
    // ranks 32 against 1255 and is the one kept.
    if (c >= 32 && c <= 126) return c;
    if (c >= 128 && c <= 254) return 1000 + c;
    if (c >= 1 && c <= 31) return 2000 + c;
    if (c == 127) return 2127;
    return 3000 + c;
}

// Built once: maps each 8x16 glyph pattern to the code that stands for it, and keeps the first 16
// palette entries cut to 24 bits so they compare equal to captured pixels.
struct font_index {
    std::map<glyph_pattern, int> code_of; // shape -> preferred code
    uint32_t palette[16];
    font_index() {
        // Must run before glyph_rows and default_palette_256 are read below.
        init_fonts_and_palettes();
        for (int i = 0; i < 16; ++i)
            palette[i] = default_palette_256[i] & 0xFFFFFFu;
        for (int c = 0; c < 256; ++c) {
            glyph_pattern p = pattern_of(c);
            auto it = code_of.find(p);
            // A shape met again replaces the stored code only when the new code ranks lower.
            if (it == code_of.end() || code_rank(c) < code_rank(it->second)) code_of[p] = c;
        }
    }
    // glyph_rows gives one byte per pixel, nonzero when lit; each row is packed into one byte with
    // bit 7 as the leftmost pixel, so a lit pixel in column 2 sets 0x20.
    static glyph_pattern pattern_of(int c) {
        glyph_pattern p{};
        const uint8_t* glyph = glyph_rows(16, static_cast<uint8_t>(c));
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col)
                if (glyph[row * 8 + col]) p[row] |= static_cast<uint8_t>(0x80 >> col);
        return p;
    }
    // Linear search: the first of equal palette entries wins; -1 marks a colour that no text cell
    // uses.
    int colour_index(uint32_t rgb) const {
        for (int i = 0; i < 16; ++i)
            if (palette[i] == (rgb & 0xFFFFFFu)) return i;
        return -1;
    }
};

// A function-local static, so the tables are built on first use only and shared by every decode.
const font_index& fonts() {
    static const font_index index;
    return index;
}

// Counts lit pixels, used to choose between a glyph and its inverse.
int lit_pixels(const glyph_pattern& p) {
    int n = 0;
    for (uint8_t row : p)
        n += std::popcount(row);
    return n;
}

// ---- X errors ---------------------------------------------------------------------------

int last_x_error = 0;
// Keeps the code of the last X error; returning 0 lets Xlib go on instead of ending the process,
// so a request on a vanished window does not abort the test.
int record_x_error(Display*, XErrorEvent* event) {
    last_x_error = event->error_code;
    return 0;
}

// Only an exact title of Untitled counts as the program's window.
bool is_program_window(Display* display, Window window) {
    char* name = nullptr;
    bool match = XFetchName(display, window, &name) && name && std::strcmp(name, "Untitled") == 0;
    if (name) XFree(name);
    return match;
}

// The programs' top-level windows. Without a window manager they are children of the root;
// a window manager (openbox) reparents each into a frame of its own, so a named window is
// looked for below each unnamed child of the root as well.
void collect_named_windows(Display* display, Window parent, int depth, std::vector<Window>& found) {
    // Walks at most depth levels below parent; a named child is recorded and not searched further,
    // an unnamed one is searched one level deeper.
    Window root_return, parent_return, *children = nullptr;
    unsigned count = 0;
    // A failed query (window gone meanwhile) contributes nothing.
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name)
            found.push_back(children[i]);
        else if (depth > 1)
            collect_named_windows(display, children[i], depth - 1, found);
        if (name) XFree(name);
    }
    if (children) XFree(children);
}

std::vector<Window> client_windows(Display* display) {
    std::vector<Window> found;
    // Depth 3 reaches the root's children, their children and grandchildren, enough for a client
    // inside a window manager's frame.
    collect_named_windows(display, DefaultRootWindow(display), 3, found);
    return found;
}

std::vector<Window> untitled_windows(Display* display) {
    std::vector<Window> found;
    for (Window w : client_windows(display))
        if (is_program_window(display, w)) found.push_back(w);
    return found;
}

} // namespace

// Example: a known cell 65 with fg 15 and bg 1 reads "'A' 65 fg 15 bg 1"; codes outside 32-126
// print as '.', and an undecided colour as '?'.
std::string describe(const decoded_cell& cell) {
    if (!cell.known) return "(undecoded)";
    std::string text = "'";
    text += cell.character >= 32 && cell.character < 127 ? static_cast<char>(cell.character) : '.';
    text += "' " + std::to_string(cell.character) + " fg ";
    text += cell.fg == unknown_colour ? "?" : std::to_string(cell.fg);
    text += " bg ";
    text += cell.bg == unknown_colour ? "?" : std::to_string(cell.bg);
    return text;
}

// One character per cell: printable ASCII as itself, other known codes as '.', undecoded cells as
// '?'.
std::string decoded_screen::row_text(int32_t row) const {
    std::string text;
    // Nothing decoded yet (no capture so far): no row to show.
    if (row < 0 || static_cast<std::size_t>(row + 1) * columns > cells.size()) return text;
    for (int32_t column = 0; column < columns; ++column) {
        const decoded_cell& cell = at(column, row);
        text += cell.known && cell.character >= 32 && cell.character < 127
                    ? static_cast<char>(cell.character)
                    : (cell.known ? '.' : '?');
    }
    return text;
}

// True for a colour that one of the 16 text colours matches exactly.
bool in_text_palette(uint32_t rgb) {
    return fonts().colour_index(rgb) >= 0;
}

// Reads one 8x16 block, stride pixels per line; a cell decodes only when it has one or two colours
// and both are text colours, else it is returned unknown.
decoded_cell decode_cell(const uint32_t* pixels, int32_t stride) {
    const font_index& index = fonts();
    uint32_t colours[2];
    int distinct = 0;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col) {
            uint32_t rgb = pixels[row * stride + col] & 0xFFFFFFu;
            // Colours already met are skipped, so the scan stops early only on a third colour.
            if (distinct > 0 && rgb == colours[0]) continue;
            if (distinct > 1 && rgb == colours[1]) continue;
            if (distinct == 2) return {}; // three colours: not a text cell
            colours[distinct++] = rgb;
        }
    int a = index.colour_index(colours[0]);
    if (a < 0) return {};
    // A single colour has no glyph to match: with index 0-7 it is read as a blank in that
    // background, with 8-15 as code 219 in that foreground; e.g. a cell all in palette[12] gives
    // 219, fg 12, bg unknown.
    if (distinct == 1) {
        // Text backgrounds are 0-7: a bright uniform cell is a full block.
        if (a <= 7) return {32, unknown_colour, static_cast<uint8_t>(a), true};
        return {219, static_cast<uint8_t>(a), unknown_colour, true};
    }
    int b = index.colour_index(colours[1]);
    if (b < 0) return {};

    // lit_a has a bit wherever colour a lies, lit_b the complement, so each can be tried as the
    // glyph's lit pixels.
    glyph_pattern lit_a{}, lit_b{};
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col) {
            bool is_a = (pixels[row * stride + col] & 0xFFFFFFu) == colours[0];
            (is_a ? lit_a : lit_b)[row] |= static_cast<uint8_t>(0x80 >> col);
        }
    struct candidate {
        int code, fg, bg, lit;
    };
    std::vector<candidate> candidates;
    // Treats lit as the glyph drawn in fg over bg; a background above 7 cannot occur in text, so
    // that reading is dropped.
    auto consider = [&](const glyph_pattern& lit, int fg, int bg) {
        if (bg > 7) return;
        auto it = index.code_of.find(lit);
        if (it != index.code_of.end()) candidates.push_back({it->second, fg, bg, lit_pixels(lit)});
    };
    // Which of the two colours is the foreground is not known, so both readings are tried.
    consider(lit_a, a, b);
    consider(lit_b, b, a);
    if (candidates.empty()) return {};
    // A glyph and its inverse both exist (7 and 8, 9 and 10): take the one lighting fewer
    // pixels, then the preferred code.
    auto best = std::min_element(candidates.begin(), candidates.end(), [](auto& x, auto& y) {
        if (x.lit != y.lit) return x.lit < y.lit;
        return code_rank(x.code) < code_rank(y.code);
    });
    return {static_cast<uint8_t>(best->code), static_cast<uint8_t>(best->fg),
            static_cast<uint8_t>(best->bg), true};
}

// Fills a 640x400 frame by sampling the capture at each pixel's centre: with scale_x 2 and
// offset_x 0, frame column 0 reads x 1 and column 1 reads x 3. Frame pixels that fall outside the
// capture keep 0xFFFFFFFF.
decoded_screen decode_screen(const capture& picture, float scale_x, float scale_y, int32_t offset_x,
                             int32_t offset_y) {
    constexpr int32_t width = 640, height = 400;
    std::vector<uint32_t> frame(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);
    for (int32_t y = 0; y < height; ++y) {
        int32_t sy = offset_y + static_cast<int32_t>((static_cast<float>(y) + 0.5f) * scale_y);
        if (sy < 0 || sy >= picture.height) continue;
        for (int32_t x = 0; x < width; ++x) {
            int32_t sx = offset_x + static_cast<int32_t>((static_cast<float>(x) + 0.5f) * scale_x);
            if (sx < 0 || sx >= picture.width) continue;
            frame[static_cast<std::size_t>(y) * width + x] = picture.at(sx, sy);
        }
    }
    decoded_screen screen;
    // Each cell starts row*16 lines and column*8 pixels into the frame.
    screen.cells.resize(static_cast<std::size_t>(screen.columns) * screen.rows);
    for (int32_t row = 0; row < screen.rows; ++row)
        for (int32_t column = 0; column < screen.columns; ++column)
            screen.cells[row * screen.columns + column] =
                decode_cell(frame.data() + row * 16 * width + column * 8, width);
    return screen;
}

// Builds the pixels the attribute would draw and decodes them with decode_cell, so the expectation
// goes through the same choices (inverse glyphs, code ranks) as a capture does.
decoded_cell expected_cell(uint8_t character, uint8_t attribute, int32_t blink_phase) {
    const font_index& index = fonts();
    // Low four bits are the foreground, bits 4-6 the background: 0x1E gives fg 14 on bg 1.
    int f = attribute & 15, b = (attribute >> 4) & 7;
    // Bit 7 with a nonzero blink_phase draws the glyph in the background colour, so it vanishes.
    if ((attribute & 0x80) && blink_phase) f = b;
    uint32_t pixels[16 * 8];
    const uint8_t* glyph = glyph_rows(16, character);
    for (int i = 0; i < 16 * 8; ++i)
        pixels[i] = glyph[i] ? index.palette[f] : index.palette[b];
    return decode_cell(pixels, 8);
}

// Writes a binary PPM (P6): the header, then three bytes per pixel taken from bits 23-16, 15-8 and
// 7-0.
bool save_ppm(const capture& picture, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    for (uint32_t pixel : picture.pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                static_cast<unsigned char>(pixel >> 8),
                                static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    // A failed open or close gives false.
    return std::fclose(file) == 0;
}

// ---- The harness ------------------------------------------------------------------------

std::string desktop_display() {
    // "" when the variable is unset.
    const char* name = std::getenv("GH_DESKTOP_DISPLAY");
    return name ? name : "";
}

// Runs xprop through the shell; 2>&1 puts its error messages in the result too. With an empty
// display xprop uses its own DISPLAY. Trailing newlines are removed.
std::string xprop_window_class(const std::string& display, const std::string& selector) {
    const std::string command = "xprop" + (display.empty() ? "" : " -display " + display) + " " +
                                selector + " WM_CLASS 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// done is checked before the clock, so a condition already true returns true even with a zero
// deadline.
bool wait_until(const std::function<bool()>& done, milliseconds deadline) {
    const auto until = clock_type::now() + deadline;
    while (!done()) {
        if (clock_type::now() >= until) return false;
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

// Delegates the opening, then keeps the name so that start() can give the program the same
// DISPLAY.
x11_window_harness::x11_window_harness(const std::string& display_name)
    : x11_window_harness(display_name.c_str()) {
    display_name_ = display_name;
}

// nullptr lets XOpenDisplay use DISPLAY; display_name_ stays empty and the program inherits the
// environment's DISPLAY.
x11_window_harness::x11_window_harness() : x11_window_harness(static_cast<const char*>(nullptr)) {}

x11_window_harness::x11_window_harness(const char* display_name) {
    display_ = XOpenDisplay(display_name);
    if (!display_) {
        error_ = "no X display";
        return;
    }
    // Process-wide: the handler then catches errors from every connection of the test.
    XSetErrorHandler(record_x_error);
    int event_base, error_base, major, minor;
    // Without XTEST the connection stays open, but error_ is set, since no key can be faked.
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor))
        error_ = "the X server has no XTEST";
}

x11_window_harness::~x11_window_harness() {
    end_program();
    if (display_) XCloseDisplay(display_);
}

bool x11_window_harness::start(const program_launch& launch) {
    if (!display_) return false;
    // Windows that exist already are remembered so that find_window takes only a new one.
    windows_before_start_ = untitled_windows(display_);

    std::vector<std::string> argv_strings;
    // With faketime the command becomes faketime -f spec, then the program and its arguments.
    if (!launch.faketime.empty()) {
        argv_strings = {"faketime", "-f", launch.faketime};
    }
    argv_strings.push_back(launch.path);
    argv_strings.insert(argv_strings.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    // The pointers refer into argv_strings, which stays alive in the child until exec.
    for (std::string& s : argv_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = launch.environment;
    // DISPLAY is put first, so a DISPLAY in launch.environment is applied after it by putenv and
    // prevails.
    if (!display_name_.empty()) environment.insert(environment.begin(), "DISPLAY=" + display_name_);

    pid_t child = fork();
    if (child < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        // A process group of its own, so that ending it also ends what faketime starts.
        setpgid(0, 0);
        for (std::string& entry : environment)
            putenv(entry.data());
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(child, child);
    pid_ = child;
    // Per-program state, reset so that a second start does not inherit the last run's end or
    // window.
    exited_ = false;
    window_ = 0;
    return true;
}

// Order matters: the window must exist to be moved, be moved before focus warps the pointer into
// it, and be focused before the first screen is awaited; each failing step leaves its reason in
// error_.
bool x11_window_harness::open_program(
    const program_launch& launch, const std::function<bool(const decoded_screen&)>& first_screen) {
    if (!start(launch)) return false;
    if (!find_window()) return false;
    if (!move_to_origin()) {
        error_ = "the window did not move to the corner of the screen";
        return false;
    }
    focus();
    if (!wait_for_screen(first_screen)) {
        error_ = "the first screen did not appear";
        return false;
    }
    return true;
}

// Each round takes the first new Untitled window that is viewable, then checks whether the program
// ended; reaping it there sets exited_, so end_program never signals a reaped process id.
bool x11_window_harness::find_window(milliseconds deadline) {
    auto until = clock_type::now() + deadline;
    while (clock_type::now() < until) {
        for (Window w : untitled_windows(display_)) {
            if (std::find(windows_before_start_.begin(), windows_before_start_.end(), w) !=
                windows_before_start_.end())
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, w, &attributes) &&
                attributes.map_state == IsViewable) {
                window_ = w;
                return true;
            }
        }
        int status;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            error_ = "the program ended before its window appeared";
            return false;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    error_ = "no window titled Untitled appeared";
    return false;
}

namespace {

// The viewable top-level windows with their titles.
std::vector<std::pair<Window, std::string>> titled_windows(Display* display) {
    // Only mapped windows that have a name are listed.
    std::vector<std::pair<Window, std::string>> found;
    for (Window w : client_windows(display)) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable &&
            XFetchName(display, w, &name) && name)
            found.emplace_back(w, name);
        if (name) XFree(name);
    }
    return found;
}

} // namespace

std::vector<std::string> x11_window_harness::window_titles() {
    std::vector<std::string> titles;
    for (const auto& [window, title] : titled_windows(display_))
        titles.push_back(title);
    return titles;
}

// Polls until a window has exactly this title, then gives the focus to the first such window.
bool x11_window_harness::focus_window_titled(const std::string& title, milliseconds deadline) {
    auto until = clock_type::now() + deadline;
    while (clock_type::now() < until) {
        for (const auto& [window, name] : titled_windows(display_)) {
            if (name != title) continue;
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
            XSync(display_, False);
            return true;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    error_ = "no window titled " + title + " appeared";
    return false;
}

// Reads the window manager's _NET_CLIENT_LIST_STACKING from the root (up to 1024 windows), bottom
// to top; an unnamed window gives "" and a server without the property gives an empty list.
std::vector<std::string> x11_window_harness::stacking_titles() {
    std::vector<std::string> titles;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                           XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
        return titles;
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count && data; ++i) {
        char* name = nullptr;
        titles.push_back(XFetchName(display_, windows[i], &name) && name ? name : "");
        if (name) XFree(name);
    }
    if (data) XFree(data);
    return titles;
}

// Climbs parents from the focus until a named window; "" when it reaches the root, PointerRoot or
// none.
std::string x11_window_harness::focused_title() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // The focus may rest on a window inside the client (or on its frame): look up the tree.
    for (Window w = focus; w != 0 && w != PointerRoot && w != DefaultRootWindow(display_);) {
        char* name = nullptr;
        if (XFetchName(display_, w, &name) && name) {
            std::string title = name;
            XFree(name);
            return title;
        }
        Window root_return, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, w, &root_return, &parent, &children, &count)) break;
        if (children) XFree(children);
        w = parent;
    }
    return "";
}

// For a server that has been killed: the connection is forgotten so the destructor does not close
// it, and window_ 0 makes end_program skip the close request.
void x11_window_harness::server_gone() {
    display_ = nullptr; // not closed: closing talks to the server
    window_ = 0;
}

// Position of the window's inner corner in root coordinates, which includes any frame offset; all
// zero when there is no window or it has gone.
window_geometry x11_window_harness::geometry() {
    window_geometry g;
    XWindowAttributes attributes;
    if (!window_ || !XGetWindowAttributes(display_, window_, &attributes)) return g;
    Window child;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

// XSync first, so requests already sent (a move, a resize) are handled before the geometry is
// read.
bool x11_window_harness::wait_for_geometry(
    const std::function<bool(const window_geometry&)>& wanted, milliseconds deadline) {
    auto until = clock_type::now() + deadline;
    for (;;) {
        XSync(display_, False);
        if (wanted(geometry())) return true;
        if (clock_type::now() >= until) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

// Unframed, the window must reach exactly (0,0); framed, the frame decoration offsets it, so any
// position fully on the screen is accepted.
bool x11_window_harness::move_to_origin() {
    if (!window_) return false;
    XMoveWindow(display_, window_, 0, 0);
    XSync(display_, False);
    // Under a window manager the frame goes to the corner and the window sits inside it.
    Window root_return, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window_, &root_return, &parent, &children, &count) && children)
        XFree(children);
    const bool framed = parent != 0 && parent != DefaultRootWindow(display_);
    const window_geometry screen = screen_size();
    return wait_for_geometry([&](const window_geometry& g) {
        if (!framed) return g.x == 0 && g.y == 0;
        return g.x >= 0 && g.y >= 0 && g.x + g.width <= screen.width &&
               g.y + g.height <= screen.height;
    });
}

// The pointer is warped to (16,16) inside the window.
void x11_window_harness::focus() {
    if (!window_) return;
    // No window manager: the pointer in the window and the focus on it route XTEST keys.
    XWarpPointer(display_, None, window_, 0, 0, 0, 0, 16, 16);
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

// A keysym with no key in the current map sends nothing.
void x11_window_harness::key_event(unsigned long keysym, bool down) {
    KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XFlush(display_);
}

// Shift, Control and Alt, pressed or released in that order.
void x11_window_harness::modifiers(unsigned mods, bool down) {
    if (mods & key_shift) key_event(XK_Shift_L, down);
    if (mods & key_control) key_event(XK_Control_L, down);
    if (mods & key_alt) key_event(XK_Alt_L, down);
}

void x11_window_harness::press(unsigned long keysym, unsigned mods) {
    modifiers(mods, true);
    key_event(keysym, true);
}

// The key goes up before its modifiers, the reverse of press.
void x11_window_harness::release(unsigned long keysym, unsigned mods) {
    key_event(keysym, false);
    modifiers(mods, false);
}

void x11_window_harness::tap(unsigned long keysym, unsigned mods) {
    press(keysym, mods);
    release(keysym, mods);
    XSync(display_, False);
}

// Each byte is used as its keysym, which for Latin-1 characters is the same value; '\n' becomes
// Return and characters with no key are skipped.
void x11_window_harness::type_text(const std::string& text) {
    for (char ch : text) {
        unsigned long keysym = ch == '\n' ? XK_Return : static_cast<unsigned char>(ch);
        KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0) continue;
        // Keys whose symbol is on the shifted level need Shift held.
        bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                       XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
        tap(keysym, shifted ? key_shift : 0);
    }
}

window_geometry x11_window_harness::screen_size() {
    window_geometry g;
    if (!display_) return g;
    g.width = DisplayWidth(display_, DefaultScreen(display_));
    g.height = DisplayHeight(display_, DefaultScreen(display_));
    return g;
}

// Only after this call are the window's ConfigureNotify events delivered to size_changes.
void x11_window_harness::watch_size_changes() {
    if (!window_) return;
    XSelectInput(display_, window_, StructureNotifyMask);
    XSync(display_, False);
}

// Drains every pending event, dropping the others, and appends a size only when it differs from
// the last one kept: 800x600, 800x600, 1024x768 adds two entries. The list grows across calls.
std::vector<std::pair<int32_t, int32_t>> x11_window_harness::size_changes() {
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == window_) {
            std::pair<int32_t, int32_t> size{event.xconfigure.width, event.xconfigure.height};
            if (sizes_seen_.empty() || sizes_seen_.back() != size) sizes_seen_.push_back(size);
        }
    }
    return sizes_seen_;
}

// Sends WM_DELETE_WINDOW in a WM_PROTOCOLS client message straight to the window, as a window
// manager's close button does.
void x11_window_harness::request_close() {
    if (!window_) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XSync(display_, False);
}

void x11_window_harness::request_resize(int32_t width, int32_t height) {
    if (!window_) return;
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

// Copies the window into 24-bit RGB; none when there is no window, it has gone, or XGetImage
// fails.
std::optional<capture> x11_window_harness::capture_window() {
    if (!window_) return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window_, &attributes)) return std::nullopt;
    last_x_error = 0;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    capture picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    // A 32-bit image with the usual masks is read word by word; any other layout goes through
    // XGetPixel.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int32_t y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
        for (int32_t x = 0; x < picture.width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                (plain ? row[x] : static_cast<uint32_t>(XGetPixel(image, x, y))) & 0xFFFFFFu;
    }
    XDestroyImage(image);
    return picture;
}

// The last capture is kept even when it does not satisfy wanted, so a failing test can still look
// at it.
bool x11_window_harness::wait_for_capture(const std::function<bool(const capture&)>& wanted,
                                          milliseconds deadline) {
    auto until = clock_type::now() + deadline;
    for (;;) {
        if (std::optional<capture> picture = capture_window()) {
            last_capture_ = std::move(*picture);
            if (wanted(last_capture_)) return true;
        }
        if (clock_type::now() >= until) return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

// Captures smaller than the 640x400 frame are refused undecoded; each decoded one becomes
// last_screen_.
bool x11_window_harness::wait_for_screen(const std::function<bool(const decoded_screen&)>& wanted,
                                         milliseconds deadline) {
    return wait_for_capture(
        [&](const capture& picture) {
            if (picture.width < 640 || picture.height < 400) return false;
            last_screen_ = decode_screen(picture);
            return wanted(last_screen_);
        },
        deadline);
}

// Exit code for a normal end; none when there is no program, at the deadline, or when a signal
// ended it (kept in end_signal_).
std::optional<int> x11_window_harness::wait_exit(milliseconds deadline) {
    if (pid_ <= 0) return std::nullopt;
    auto until = clock_type::now() + deadline;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            if (WIFSIGNALED(status)) end_signal_ = WTERMSIG(status);
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (clock_type::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(poll_interval);
    }
}

// Asks the window to close and gives it 5 seconds; a program still running then is killed with its
// whole process group and reaped.
void x11_window_harness::end_program() {
    if (pid_ <= 0 || exited_) return;
    // Ask first: Xvfb refuses new connections for a moment after a client is killed in the
    // middle of its drawing, which made the next test's connection fail now and then.
    if (window_) {
        request_close();
        if (wait_exit(milliseconds(5000))) return;
        // Ended by a signal meanwhile: wait_exit gave none but the process is already reaped.
        if (exited_) return;
    }
    kill(-pid_, SIGKILL); // the program's own process group, made in start()
    int status;
    waitpid(pid_, &status, 0);
    exited_ = true;
}

} // namespace gh::testing
