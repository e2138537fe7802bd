// The window key source on a window of the test's own: key and focus events sent to the window
// reach the source's connection and come out decoded, with the event's modifiers, in order.
// Events are sent with XSendEvent, which changes no keyboard state shared with other tests on
// the display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/frontends/window/x_key_source.h"
#include "runtime/frontends/window/x_keyboard_state.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/keyboard_state.h"

namespace gh {
namespace {

// Each report as a line of text, so that a failure shows the whole sequence.
class recording_sink final : public window_key_sink {
  public:
    void key_event(uint8_t, window_key key, key_modifiers modifiers, bool down) override {
        std::string line = down ? "down " : "up ";
        line += std::to_string(static_cast<int>(key.kind)) + ":" + std::to_string(key.value);
        if (modifiers.shift) line += " shift";
        if (modifiers.ctrl) line += " ctrl";
        if (modifiers.alt) line += " alt";
        add(line);
    }
    void focus_lost() override { add("focus out"); }
    void focus_gained(modifier_keys_down) override { add("focus in"); }

    // Waits (with a generous deadline that only catches a hang) until n reports came.
    std::vector<std::string> wait_for(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= n; });
        return lines_;
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }

  private:
    void add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

std::string line(bool down, key_kind kind, int value, const std::string& modifiers = "") {
    return std::string(down ? "down " : "up ") + std::to_string(static_cast<int>(kind)) + ":" +
           std::to_string(value) + modifiers;
}

class window_key_source_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) GTEST_SKIP() << "the X display does not answer";
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 16, 16, 0, 0, 0);
        XSync(display_, False);
    }
    void TearDown() override {
        platform::stop_window_key_source();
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

    void send_focus(bool in, int detail = NotifyNonlinear) {
        XFocusChangeEvent event{};
        event.type = in ? FocusIn : FocusOut;
        event.display = display_;
        event.window = window_;
        event.mode = NotifyNormal;
        event.detail = detail;
        XSendEvent(display_, window_, False, FocusChangeMask, reinterpret_cast<XEvent*>(&event));
        XFlush(display_);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    recording_sink sink_;
};

TEST_F(window_key_source_test, reports_every_key_decoded_with_its_modifiers_and_focus_changes) {
    ASSERT_TRUE(platform::start_window_key_source(window_, &sink_));
    send_key(XK_a, true);
    send_key(XK_a, true); // a held key's repeat is a further press
    send_key(XK_a, false);
    send_key(XK_a, true, ShiftMask);
    send_key(XK_Tab, true, ShiftMask); // back-tab
    send_key(XK_Return, true, ControlMask);
    send_key(XK_Pause, true);
    send_key(XK_Pause, true, ControlMask); // with Ctrl the Pause key is Break
    send_focus(false);
    send_focus(true, NotifyInferior); // within the window: nothing changes
    send_focus(true);
    using k = key_kind;
    const std::vector<std::string> expected = {
        "focus in", // at start: the modifiers down now
        line(true, k::character, 'a'),
        line(true, k::character, 'a'),
        line(false, k::character, 'a'),
        line(true, k::character, 'A', " shift"),
        line(true, k::character, 9, " shift"),
        line(true, k::character, 13, " ctrl"),
        line(true, k::key, key_code::pause),
        line(true, k::key, key_code::break_key, " ctrl"),
        "focus out",
        "focus in",
    };
    EXPECT_EQ(sink_.wait_for(expected.size()), expected);
}

// X renames Alt to Meta while Shift is down; it is the same key to the runtime.
TEST_F(window_key_source_test, names_a_modifier_key_by_its_first_symbol) {
    ASSERT_TRUE(platform::start_window_key_source(window_, &sink_));
    send_key(XK_Alt_L, true, ShiftMask);
    send_key(XK_Alt_L, false, ShiftMask | Mod1Mask);
    const std::vector<std::string> expected = {
        "focus in",
        line(true, key_kind::key, key_code::alt_left, " shift"),
        line(false, key_kind::key, key_code::alt_left, " shift alt"),
    };
    EXPECT_EQ(sink_.wait_for(expected.size()), expected);
}

TEST_F(window_key_source_test, a_restarted_source_reports_once_and_a_stopped_one_not_at_all) {
    ASSERT_TRUE(platform::start_window_key_source(window_, &sink_));
    ASSERT_TRUE(platform::start_window_key_source(window_, &sink_)); // replaces the first
    send_key(XK_Pause, true);
    const std::vector<std::string> expected = {"focus in", "focus in",
                                               line(true, key_kind::key, key_code::pause)};
    EXPECT_EQ(sink_.wait_for(expected.size()), expected);
    platform::stop_window_key_source();
    platform::stop_window_key_source(); // harmless twice
    send_key(XK_Pause, false);
    // Nothing can arrive any more: the source's connection is closed.
    EXPECT_EQ(sink_.count(), expected.size());
}

TEST(keyboard_without_display, reports_everything_off_and_starts_no_source) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    recording_sink sink;
    EXPECT_FALSE(platform::start_window_key_source(1, &sink));
    platform::stop_window_key_source();
    keyboard_state& keyboard = platform::x11_keyboard_state();
    EXPECT_FALSE(keyboard.caps_lock_on());
    EXPECT_FALSE(keyboard.num_lock_on());
    EXPECT_FALSE(keyboard.scroll_lock_on());
    EXPECT_FALSE(keyboard.is_down(physical_key::shift_left));
    if (saved) setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
} // namespace gh
