// The game on a desktop: a window manager (openbox) frames the window and the X server's key
// auto-repeat is on, as players have it. Runs on $GH_DESKTOP_DISPLAY (scripts/test).
#include "tests/e2e/reliability_game.h"

#include <X11/Xutil.h>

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

} // namespace
} // namespace gh::testing
