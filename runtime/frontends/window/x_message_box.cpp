// A small modal X11 dialog of our own: the caption as window title, the text lines drawn with
// the built-in 8 x 16 VGA font, and OK or Yes/No buttons. Keys: Enter, Space and Escape (OK /
// Yes), Y, N; mouse clicks on the buttons; the window's close button counts as Escape. Only No
// ends the program: a box dismissed any other way goes on. It opens a connection of its own,
// so any thread may show one, and draws on whatever visual the screen has.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/message_box.h"
#include "runtime/fonts/fonts.h"
#include "runtime/frontends/window/x_message_box.h"
#include "runtime/frontends/window/x_open_connection.h"

namespace gh::platform {

namespace {

constexpr int glyph_w = 8;
constexpr int glyph_h = 16;
constexpr int margin = 16;
constexpr int button_w = 80;
constexpr int button_h = 28;
constexpr int button_gap = 16;

constexpr uint32_t colour_face = 0xD4D0C8;
constexpr uint32_t colour_text = 0x000000;
constexpr uint32_t colour_button = 0xE8E8E8;
constexpr uint32_t colour_edge = 0x404040;

struct button {
    const char* label;
    box_answer answer;
    int x, y;
};

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// Renders the whole dialog into a 0x00RRGGBB pixel buffer.
class canvas {
  public:
    canvas(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h, colour_face) {}

    void fill(int x, int y, int w, int h, uint32_t colour) {
        for (int row = std::max(0, y); row < std::min(h_, y + h); ++row)
            for (int col = std::max(0, x); col < std::min(w_, x + w); ++col)
                pixels_[static_cast<size_t>(row) * w_ + col] = colour;
    }

    void text(int x, int y, std::string_view s, uint32_t colour) {
        for (unsigned char c : s) {
            const uint8_t* rows = glyph_rows(16, c);
            for (int gy = 0; gy < glyph_h && rows; ++gy)
                for (int gx = 0; gx < glyph_w; ++gx)
                    if (rows[gy * 8 + gx]) fill(x + gx, y + gy, 1, 1, colour);
            x += glyph_w;
        }
    }

    uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * w_ + x]; }

  private:
    int w_, h_;
    std::vector<uint32_t> pixels_;
};

// The screen's pixel value for a 0xRRGGBB colour, on any visual (a 16-bit or a palette
// screen as well as a 24-bit one). A colour the server cannot give falls back to black or
// white, whichever is nearer.
class pixel_values {
  public:
    pixel_values(Display* display, int screen) : display_(display), screen_(screen) {}
    unsigned long of(uint32_t rgb) {
        for (const auto& [colour, pixel] : known_)
            if (colour == rgb) return pixel;
        XColor wanted{};
        wanted.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
        wanted.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
        wanted.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
        wanted.flags = DoRed | DoGreen | DoBlue;
        unsigned long pixel = 0;
        if (XAllocColor(display_, DefaultColormap(display_, screen_), &wanted))
            pixel = wanted.pixel;
        else
            pixel = ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) >= 384
                        ? WhitePixel(display_, screen_)
                        : BlackPixel(display_, screen_);
        known_.emplace_back(rgb, pixel);
        return pixel;
    }

  private:
    Display* display_;
    int screen_;
    std::vector<std::pair<uint32_t, unsigned long>> known_;
};

// The picture as an image of the screen's own depth and pixel layout.
XImage* make_image(Display* display, int screen, const canvas& picture, int width, int height) {
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), BitmapPad(display), 0);
    if (!image) return nullptr;
    image->data =
        static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    pixel_values pixels(display, screen);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            XPutPixel(image, x, y, pixels.of(picture.at(x, y)));
    return image;
}

std::atomic<unsigned long> owner_window{0};

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// Ties the box to the game window and asks the window manager to keep it above, also above
// a full-screen game, which would otherwise hide it and look frozen.
void set_dialog_hints(Display* display, Window window) {
    if (const Window owner = owner_window.load()) XSetTransientForHint(display, window, owner);
    const Atom dialog = atom(display, "_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display, window, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    const Atom states[] = {atom(display, "_NET_WM_STATE_ABOVE"),
                           atom(display, "_NET_WM_STATE_MODAL")};
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
}

// The keyboard focus to the box once it can be seen: through the window manager where there
// is one, and directly (which is all there is without one).
void take_focus(Display* display, Window window) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2; // asked for on the user's behalf: the box must be answered
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
}

// Where everything of a box goes: its text lines, its buttons, its size.
struct dialog_layout {
    std::vector<std::string> lines;
    std::vector<button> row;
    int width = 0;
    int height = 0;
};

dialog_layout lay_out(std::string_view text, box_buttons buttons) {
    dialog_layout layout;
    layout.lines = split_lines(text);
    size_t longest = 0;
    for (const auto& line : layout.lines)
        longest = std::max(longest, line.size());
    if (buttons == box_buttons::ok)
        layout.row = {{"OK", box_answer::ok, 0, 0}};
    else
        layout.row = {{"Yes", box_answer::yes, 0, 0}, {"No", box_answer::no, 0, 0}};
    const int count = static_cast<int>(layout.row.size());
    const int buttons_w = count * button_w + (count - 1) * button_gap;
    layout.width = std::max(static_cast<int>(longest) * glyph_w, buttons_w) + 2 * margin;
    const int text_h = static_cast<int>(layout.lines.size()) * glyph_h;
    layout.height = margin + text_h + margin + button_h + margin;
    int bx = (layout.width - buttons_w) / 2;
    for (auto& b : layout.row) {
        b.x = bx;
        b.y = margin + text_h + margin;
        bx += button_w + button_gap;
    }
    return layout;
}

canvas draw_dialog(const dialog_layout& layout) {
    canvas picture(layout.width, layout.height);
    for (size_t i = 0; i < layout.lines.size(); ++i)
        picture.text(margin, margin + static_cast<int>(i) * glyph_h, layout.lines[i], colour_text);
    for (const auto& b : layout.row) {
        picture.fill(b.x, b.y, button_w, button_h, colour_edge);
        picture.fill(b.x + 1, b.y + 1, button_w - 2, button_h - 2, colour_button);
        const int label_w = static_cast<int>(std::strlen(b.label)) * glyph_w;
        picture.text(b.x + (button_w - label_w) / 2, b.y + (button_h - glyph_h) / 2, b.label,
                     colour_text);
    }
    return picture;
}

// A window of the box's fixed size in the middle of the screen, titled with the caption, with
// the dialog hints; the close button arrives as WM_DELETE_WINDOW.
Window open_dialog_window(Display* display, int screen, std::string_view caption, int width,
                          int height) {
    const int root_w = DisplayWidth(display, screen);
    const int root_h = DisplayHeight(display, screen);
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), std::max(0, (root_w - width) / 2),
                            std::max(0, (root_h - height) / 2), width, height, 1,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    const std::string title(caption);
    XStoreName(display, window, title.c_str());
    name_window_class(display, window);
    XChangeProperty(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    Atom delete_window = atom(display, "WM_DELETE_WINDOW");
    XSetWMProtocols(display, window, &delete_window, 1);
    set_dialog_hints(display, window);
    XSelectInput(display, window,
                 ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
    return window;
}

// The answer a key gives, if it gives one: Enter and Space the first button, Escape goes on as
// a box closed, Y and N answer a question.
std::optional<box_answer> answer_of_key(KeySym key, const dialog_layout& layout,
                                        box_buttons buttons) {
    if (key == XK_Return || key == XK_KP_Enter || key == XK_space) return layout.row.front().answer;
    if (key == XK_Escape) return dismissed_answer(buttons);
    if (buttons == box_buttons::yes_no && (key == XK_y || key == XK_Y)) return box_answer::yes;
    if (buttons == box_buttons::yes_no && (key == XK_n || key == XK_N)) return box_answer::no;
    return std::nullopt;
}

std::optional<box_answer> answer_of_click(int x, int y, const dialog_layout& layout) {
    std::optional<box_answer> answer;
    for (const auto& b : layout.row)
        if (x >= b.x && x < b.x + button_w && y >= b.y && y < b.y + button_h) answer = b.answer;
    return answer;
}

// The box's events until it is answered: the picture put back on each expose, the focus taken
// once it can be seen.
box_answer wait_for_answer(Display* display, Window window, XImage* image,
                           const dialog_layout& layout, box_buttons buttons) {
    GC gc = XCreateGC(display, window, 0, nullptr);
    const Atom delete_window = atom(display, "WM_DELETE_WINDOW");
    bool focused = false;
    std::optional<box_answer> answer;
    while (!answer) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            // Exposed means viewable: only now may the focus be set on it.
            if (!focused) {
                take_focus(display, window);
                focused = true;
            }
            if (event.xexpose.count == 0)
                XPutImage(display, window, gc, image, 0, 0, 0, 0, layout.width, layout.height);
            break;
        case KeyPress:
            answer = answer_of_key(XLookupKeysym(&event.xkey, 0), layout, buttons);
            break;
        case ButtonPress:
            answer = answer_of_click(event.xbutton.x, event.xbutton.y, layout);
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
                answer = dismissed_answer(buttons);
            break;
        default:
            break;
        }
    }
    XFreeGC(display, gc);
    return *answer;
}

// The box on a connection of its own, until answered; false when there is no display.
bool show_x_dialog(std::string_view caption, std::string_view text, box_buttons buttons,
                   box_answer& answer) {
    Display* display = open_x_connection();
    if (!display) return false;
    const int screen = DefaultScreen(display);
    const dialog_layout layout = lay_out(text, buttons);
    const canvas picture = draw_dialog(layout);
    const Window window = open_dialog_window(display, screen, caption, layout.width, layout.height);
    XImage* image = make_image(display, screen, picture, layout.width, layout.height);
    if (!image) {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
        return false;
    }
    XMapRaised(display, window);
    answer = wait_for_answer(display, window, image, layout, buttons);
    XDestroyImage(image); // frees its pixels too
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}

class x_dialog_boxes final : public message_box_backend {
  public:
    box_answer show(std::string_view caption, std::string_view text, box_buttons buttons) override {
        box_answer answer{};
        if (show_x_dialog(caption, text, buttons, answer)) return answer;
        return unanswered_answer(buttons); // no display: the box went to stderr alone
    }
};

x_dialog_boxes dialog_boxes;

} // namespace

void set_message_box_owner(unsigned long x_window) {
    owner_window.store(x_window);
}

message_box_backend& x_message_box() {
    return dialog_boxes;
}

} // namespace gh::platform
