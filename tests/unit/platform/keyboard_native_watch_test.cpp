// The native key watch on a window of the test's own: key events sent to the window reach the
// watch's connection, and only Pause and Break come out, Ctrl+Pause as Break. Events are sent
// with XSendEvent, which changes no keyboard state shared with other tests on the display.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/platform/keyboard_state.h"

namespace gh {
namespace {

using reported_key = std::pair<int32_t, bool>; // code, down

std::mutex reports_mutex;
std::condition_variable reports_changed;
std::vector<reported_key> reports;

void record_key(int32_t code, bool down) {
    std::lock_guard lock(reports_mutex);
    reports.emplace_back(code, down);
    reports_changed.notify_all();
}

// Waits (with a generous deadline that only catches a hang) until n keys were reported.
std::vector<reported_key> wait_for_reports(std::size_t n) {
    std::unique_lock lock(reports_mutex);
    reports_changed.wait_for(lock, std::chrono::seconds(10), [&] { return reports.size() >= n; });
    return reports;
}

class native_watch_test : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            std::lock_guard lock(reports_mutex);
            reports.clear();
        }
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) GTEST_SKIP() << "the X display does not answer";
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 16, 16, 0, 0, 0);
        XSync(display_, False);
    }
    void TearDown() override {
        platform::stop_native_key_watch();
        if (display_ != nullptr) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }

    void send_key(KeySym sym, bool press, unsigned state = 0) {
        XKeyEvent event{};
        event.type = press ? KeyPress : KeyRelease;
        event.display = display_;
        event.window = window_;
        event.root = DefaultRootWindow(display_);
        event.time = CurrentTime;
        event.same_screen = True;
        event.state = state;
        event.keycode = XKeysymToKeycode(display_, sym);
        ASSERT_NE(event.keycode, 0u) << "the keymap has no key for " << sym;
        XSendEvent(display_, window_, False, press ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
        XFlush(display_);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
};

TEST_F(native_watch_test, reports_pause_and_break_and_nothing_else) {
    ASSERT_TRUE(platform::start_native_key_watch(window_, record_key));
    send_key(XK_a, true); // an ordinary key is freeglut's business, not the watch's
    send_key(XK_a, false);
    send_key(XK_Pause, true);
    send_key(XK_Pause, true); // a held key's repeat is a further press
    send_key(XK_Pause, false);
    send_key(XK_Pause, true, ControlMask); // with Ctrl the Pause key is Break
    send_key(XK_Pause, false, ControlMask);
    const std::vector<reported_key> expected = {
        {100019, true}, {100019, true}, {100019, false}, {100318, true}, {100318, false}};
    EXPECT_EQ(wait_for_reports(expected.size()), expected);
}

// freeglut knows Alt only as Alt: pressed or let go while Shift is down the key reads as Meta
// and freeglut says nothing, so the watch reports it. As plain Alt it is freeglut's alone.
TEST_F(native_watch_test, reports_a_modifier_that_the_window_gets_under_another_name) {
    const KeySym shifted = XkbKeycodeToKeysym(display_, XKeysymToKeycode(display_, XK_Alt_L), 0, 1);
    if (shifted == NoSymbol || shifted == XK_Alt_L) GTEST_SKIP() << "Alt is Alt with Shift here";
    ASSERT_TRUE(platform::start_native_key_watch(window_, record_key));
    send_key(XK_Alt_L, true);             // freeglut's
    send_key(XK_Alt_L, false, ShiftMask); // Meta: the watch's
    send_key(XK_Alt_L, true, ShiftMask);  // Meta: the watch's
    send_key(XK_Alt_L, false);            // freeglut's
    send_key(XK_Shift_L, true, Mod1Mask); // Shift is Shift with Alt down: freeglut's
    send_key(XK_Pause, true);             // a marker: everything before it was handled
    const std::vector<reported_key> expected = {{100308, false}, {100308, true}, {100019, true}};
    EXPECT_EQ(wait_for_reports(expected.size()), expected);
}

TEST_F(native_watch_test, a_restarted_watch_reports_once_and_a_stopped_one_not_at_all) {
    ASSERT_TRUE(platform::start_native_key_watch(window_, record_key));
    ASSERT_TRUE(platform::start_native_key_watch(window_, record_key)); // replaces the first
    send_key(XK_Pause, true);
    EXPECT_EQ(wait_for_reports(1), (std::vector<reported_key>{{100019, true}}));
    platform::stop_native_key_watch();
    platform::stop_native_key_watch(); // harmless twice
    send_key(XK_Pause, false);
    // Nothing can arrive any more: the watch's connection is closed.
    std::lock_guard lock(reports_mutex);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(keyboard_without_display, reports_everything_off_and_starts_no_watch) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    EXPECT_FALSE(platform::start_native_key_watch(1, record_key));
    platform::stop_native_key_watch();
    platform::keyboard_state& keyboard = platform::x11_keyboard_state();
    EXPECT_FALSE(keyboard.caps_lock_on());
    EXPECT_FALSE(keyboard.num_lock_on());
    EXPECT_FALSE(keyboard.scroll_lock_on());
    EXPECT_FALSE(keyboard.is_down(platform::physical_key::shift_left));
    if (saved) setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
} // namespace gh
