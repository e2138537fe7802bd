// The game on a desktop: a window manager (openbox) frames the window and the X server's key
// auto-repeat is on, as players have it. Runs on $GH_DESKTOP_DISPLAY (scripts/test).
#include "tests/window/reliability_game.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <utility>
#include <vector>

#include "runtime/fonts/icon_image.h"

namespace gh::testing {
namespace {

class desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (desktop_display().empty())
            GTEST_SKIP() << "no desktop display (GH_DESKTOP_DISPLAY is not set)";
        ASSERT_TRUE(harness.available()) << harness.error();
        other_ = XOpenDisplay(desktop_display().c_str());
        ASSERT_NE(other_, nullptr);
    }
    void TearDown() override {
        if (other_) XCloseDisplay(other_);
    }

    // What the screen shows where the game's window is: the window's own contents may be
    // kept by the server while it is covered, the screen's are not.
    std::optional<capture> on_screen(const window_geometry& at) {
        XImage* image = XGetImage(other_, DefaultRootWindow(other_), at.x, at.y,
                                  static_cast<unsigned>(at.width), static_cast<unsigned>(at.height),
                                  AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        capture picture;
        picture.width = at.width;
        picture.height = at.height;
        for (int32_t y = 0; y < at.height; ++y)
            for (int32_t x = 0; x < at.width; ++x)
                picture.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return picture;
    }

    // Waits for the picture to come back on the screen after the window was hidden, and says
    // how long it took (the deadline only catches a window that stays unpainted).
    void expect_picture_back(const char* after, std::chrono::steady_clock::time_point shown) {
        EXPECT_TRUE(wait_until([&] {
            // Looked up each time: the window manager may still be placing the window.
            const std::optional<capture> picture = on_screen(harness.geometry());
            return picture && at_introduction(decode_screen(*picture));
        })) << after
            << ": the picture did not come back";
        std::cout << after << ": picture back after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - shown)
                         .count()
                  << " ms\n";
    }

    // The pixel the screen shows at a point (whatever window is on top there).
    unsigned long on_screen_at(int32_t x, int32_t y) {
        XImage* image =
            XGetImage(other_, DefaultRootWindow(other_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }

    // _NET_WM_ICON of the game's window: its icons' sizes, and whether each one's pixels are
    // the application icon's.
    std::vector<std::pair<long, bool>> window_icons() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<std::pair<long, bool>> icons;
        if (XGetWindowProperty(other_, harness.window(), XInternAtom(other_, "_NET_WM_ICON", False),
                               0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success ||
            !data)
            return icons;
        const long* values = reinterpret_cast<const long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const long size = values[at];
            const unsigned long pixels = static_cast<unsigned long>(size * values[at + 1]);
            if (at + 2 + pixels > count) break;
            const std::vector<uint32_t> expected = font_data::icon_pixels(static_cast<int>(size));
            bool same = expected.size() == pixels;
            for (unsigned long i = 0; same && i < pixels; ++i)
                same = static_cast<uint32_t>(values[at + 2 + i]) == expected[i];
            icons.emplace_back(size, same);
            at += 2 + pixels;
        }
        XFree(data);
        return icons;
    }

    bool game_viewable() {
        XWindowAttributes attributes;
        return XGetWindowAttributes(other_, harness.window(), &attributes) &&
               attributes.map_state == IsViewable;
    }

    x11_window_harness harness{desktop_display()};
    ::Display* other_ = nullptr; // the other client on the desktop: covers, minimises
};

TEST_F(desktop, the_game_plays_a_command_in_a_framed_window) {
    ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
        << harness.error();
    harness.tap(XK_space);
    ASSERT_TRUE(harness.wait_for_screen(at_prompt));
    harness.type_text("help\n");
    EXPECT_TRUE(harness.wait_for_screen(at_help));
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

// A screen that waits for a key draws nothing new; covered by another window and uncovered,
// or minimised and restored, its picture must come back all the same.
TEST_F(desktop, a_waiting_screen_comes_back_after_being_covered_or_minimised) {
    ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
        << harness.error();

    const int screen = DefaultScreen(other_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(other_, screen);
    const Window cover =
        XCreateWindow(other_, DefaultRootWindow(other_), 0, 0,
                      static_cast<unsigned>(DisplayWidth(other_, screen)),
                      static_cast<unsigned>(DisplayHeight(other_, screen)), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(other_, cover);
    XSync(other_, False);
    const window_geometry game = harness.geometry();
    ASSERT_TRUE(wait_until([&] {
        return on_screen_at(game.x + 8, game.y + 8) == WhitePixel(other_, screen);
    })) << "the cover does not hide the game";
    XDestroyWindow(other_, cover);
    XSync(other_, False);
    expect_picture_back("uncovered", std::chrono::steady_clock::now());

    XIconifyWindow(other_, harness.window(), screen);
    XSync(other_, False);
    ASSERT_TRUE(wait_until([&] { return !game_viewable(); })) << "not minimised";
    XEvent restore{};
    restore.xclient.type = ClientMessage;
    restore.xclient.window = harness.window();
    restore.xclient.message_type = XInternAtom(other_, "_NET_ACTIVE_WINDOW", False);
    restore.xclient.format = 32;
    restore.xclient.data.l[0] = 2;
    XSendEvent(other_, DefaultRootWindow(other_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &restore);
    XSync(other_, False);
    ASSERT_TRUE(wait_until([&] { return game_viewable(); })) << "not restored";
    expect_picture_back("restored", std::chrono::steady_clock::now());

    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

// Alt+Enter under the window manager: full screen covers the whole screen, and four more
// presses bring the window back at 640 x 400 with its picture.
TEST_F(desktop, the_alt_enter_cycle_fills_the_screen_and_comes_back_to_the_window) {
    ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
        << harness.error();
    const window_geometry screen = harness.screen_size();
    harness.tap(XK_Return, key_alt);
    EXPECT_TRUE(harness.wait_for_geometry([&](const window_geometry& g) {
        return g.x == 0 && g.y == 0 && g.width == screen.width && g.height == screen.height;
    })) << "full screen: "
        << harness.geometry().width << " x " << harness.geometry().height;
    for (int press = 0; press < 4; ++press)
        harness.tap(XK_Return, key_alt);
    EXPECT_TRUE(harness.wait_for_geometry([](const window_geometry& g) {
        return g.width == 640 && g.height == 400;
    })) << "windowed: "
        << harness.geometry().width << " x " << harness.geometry().height;
    ASSERT_TRUE(harness.move_to_origin());
    EXPECT_TRUE(harness.wait_for_screen(at_introduction));
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

// Alt+Enter round the whole cycle at the prompt, the countdown drawing all the while, a few
// times over: after every switch the window shows the whole picture, in full screen and back
// in the window. A picture drawn while the window still had its old size, or over a back buffer
// the size change made anew, must not be what stays.
TEST_F(desktop, after_every_alt_enter_at_the_prompt_the_whole_picture_shows) {
    // Where the window manager puts it, as a player has it: from there the way back from full
    // screen moves the window as well as shrinking it.
    ASSERT_TRUE(harness.start({GH_GAME_PROGRAM, {}, {}, ""}));
    ASSERT_TRUE(harness.find_window()) << harness.error();
    harness.focus();
    ASSERT_TRUE(harness.wait_for_screen(at_introduction));
    harness.tap(XK_space);
    ASSERT_TRUE(harness.wait_for_screen(at_prompt));
    const window_geometry screen = harness.screen_size();
    const float sx = static_cast<float>(screen.width) / 640.0f;
    const float sy = static_cast<float>(screen.height) / 400.0f;
    const float keep = std::min(sx, sy);
    const auto keep_x = static_cast<int32_t>((static_cast<float>(screen.width) - 640 * keep) / 2);
    const auto keep_y = static_cast<int32_t>((static_cast<float>(screen.height) - 400 * keep) / 2);
    // A smoothed picture does not decode cell by cell: the hint's row must be lit there.
    const auto hint_lit = [](const capture& c, float scale_x, float scale_y, int32_t x0,
                             int32_t y0) {
        int lit = 0, all = 0;
        for (auto y = static_cast<int32_t>(11 * 16 * scale_y);
             y < static_cast<int32_t>(12 * 16 * scale_y); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(32 * 8 * scale_x); ++x, ++all)
                if (((c.at(x0 + x, y0 + y) >> 8) & 0xFF) > 0x40) ++lit;
        return all > 0 && lit * 20 > all;
    };
    struct step {
        const char* name;
        std::function<bool(const capture&)> shows_the_prompt;
    };
    const auto full = [&](const capture& c) {
        return c.width == screen.width && c.height == screen.height;
    };
    const step cycle[] = {
        {"stretched",
         [&](const capture& c) { return full(c) && at_prompt(decode_screen(c, sx, sy, 0, 0)); }},
        {"stretched and smoothed",
         [&](const capture& c) { return full(c) && hint_lit(c, sx, sy, 0, 0); }},
        {"aspect kept",
         [&](const capture& c) {
             return full(c) && at_prompt(decode_screen(c, keep, keep, keep_x, keep_y));
         }},
        {"aspect kept and smoothed",
         [&](const capture& c) { return full(c) && hint_lit(c, keep, keep, keep_x, keep_y); }},
        {"the window",
         [&](const capture& c) {
             return c.width == 640 && c.height == 400 && at_prompt(decode_screen(c));
         }},
    };
    for (int round = 1; round <= 4; ++round) {
        for (const step& s : cycle) {
            SCOPED_TRACE(std::string(s.name) + ", round " + std::to_string(round));
            harness.tap(XK_Return, key_alt);
            ASSERT_TRUE(harness.wait_for_capture(s.shows_the_prompt))
                << harness.last_capture().width << " x " << harness.last_capture().height;
        }
    }
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

// Maximised by the window manager, the window keeps the size it was given and shows the
// picture at the largest whole scale, centred; it asks for no other size.
TEST_F(desktop, a_maximised_window_shows_the_picture_scaled_and_centred) {
    ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
        << harness.error();
    EXPECT_EQ(xprop_window_class(desktop_display(), "-id " + std::to_string(harness.window())),
              "WM_CLASS(STRING) = \"gravenhold\", \"Gravenhold\"");
    // Its own icon too, for desktops that do not match the class to the desktop entry.
    EXPECT_EQ(window_icons(),
              (std::vector<std::pair<long, bool>>{{16, true}, {32, true}, {48, true}}));
    const window_geometry screen = harness.screen_size();
    XEvent maximise{};
    maximise.xclient.type = ClientMessage;
    maximise.xclient.window = harness.window();
    maximise.xclient.message_type = XInternAtom(other_, "_NET_WM_STATE", False);
    maximise.xclient.format = 32;
    maximise.xclient.data.l[0] = 1; // add
    maximise.xclient.data.l[1] =
        static_cast<long>(XInternAtom(other_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    maximise.xclient.data.l[2] =
        static_cast<long>(XInternAtom(other_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    XSendEvent(other_, DefaultRootWindow(other_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &maximise);
    XSync(other_, False);
    ASSERT_TRUE(harness.wait_for_geometry([&](const window_geometry& g) {
        return g.width == screen.width && g.height > screen.height * 9 / 10;
    })) << "not maximised: "
        << harness.geometry().width << " x " << harness.geometry().height;
    const window_geometry maximised = harness.geometry();
    const int32_t scale = std::min(maximised.width / 640, maximised.height / 400);
    ASSERT_GE(scale, 2);
    const int32_t x = (maximised.width - 640 * scale) / 2, y = (maximised.height - 400 * scale) / 2;
    EXPECT_TRUE(harness.wait_for_capture([&](const capture& c) {
        return c.width == maximised.width &&
               at_introduction(
                   decode_screen(c, static_cast<float>(scale), static_cast<float>(scale), x, y)) &&
               c.at(x - 1, y + 8) == 0 && c.at(x + 4, y - 1) == 0; // black around it
    })) << "the picture is not "
        << scale << " x, centred";
    harness.tap(XK_space);
    ASSERT_TRUE(wait_until([&] {
        const std::optional<capture> c = harness.capture_window();
        return c && at_prompt(decode_screen(*c, static_cast<float>(scale),
                                            static_cast<float>(scale), x, y));
    })) << "the prompt did not show scaled";
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_EQ(harness.geometry().width, maximised.width) << "the window asked for another size";
    EXPECT_EQ(harness.geometry().height, maximised.height);
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

TEST_F(desktop, scale_2_starts_the_window_at_1280_by_800) {
    ASSERT_TRUE(harness.start({GH_GAME_PROGRAM, {"--scale", "2"}, {}, ""}));
    ASSERT_TRUE(harness.find_window()) << harness.error();
    EXPECT_TRUE(harness.wait_for_geometry([](const window_geometry& g) {
        return g.width == 1280 && g.height == 800;
    })) << harness.geometry().width
        << " x " << harness.geometry().height;
    EXPECT_TRUE(harness.wait_for_capture(
        [](const capture& c) { return at_introduction(decode_screen(c, 2.0f, 2.0f, 0, 0)); }));
    harness.request_close();
    EXPECT_EQ(harness.wait_exit(), 0);
}

// Another program destroys the window (xdotool windowclose, a crashed window manager): the
// game ends as by the close button, with code 0.
TEST_F(desktop, a_window_destroyed_from_outside_ends_the_game) {
    ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
        << harness.error();
    harness.tap(XK_space);
    ASSERT_TRUE(harness.wait_for_screen(at_prompt));
    const auto destroyed = std::chrono::steady_clock::now();
    XDestroyWindow(other_, harness.window());
    XSync(other_, False);
    EXPECT_EQ(harness.wait_exit(), 0);
    std::cout << "ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - destroyed)
                     .count()
              << " ms after the window was destroyed\n";
}

} // namespace
} // namespace gh::testing
