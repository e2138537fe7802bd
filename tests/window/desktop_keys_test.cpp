// The game's keyboard on a desktop: a window manager (openbox) moves the focus, and the X
// server's key auto-repeat is on, as players have it. Runs on $GH_DESKTOP_DISPLAY.
#include "tests/window/reliability_game.h"

#include <cstdlib>
#include <regex>

namespace gh::testing {
namespace {

using clock_type = std::chrono::steady_clock;

// The typed text of the prompt: the row that starts with "> ", without it; empty when none.
std::string typed(const decoded_screen& s) {
    for (int r = 1; r <= 25; ++r) {
        const std::string text = row(s, r);
        if (text.rfind("> ", 0) == 0) return text.substr(2);
    }
    return "";
}

// The help screen once it waits for its key: a key that comes while it is still being drawn is
// discarded by the screen, as the game does with keys typed ahead.
bool help_waits(const decoded_screen& s) {
    return at_help(s) && shows(s, "PRESS ANY KEY...");
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

class desktop_keys_test : public ::testing::Test {
  protected:
    void SetUp() override {
        name_ = desktop_display();
        if (name_.empty()) GTEST_SKIP() << "no desktop display (GH_DESKTOP_DISPLAY is not set)";
        harness_.emplace(name_);
        ASSERT_TRUE(harness_->available()) << harness_->error();
        ASSERT_TRUE(harness_->open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
            << harness_->error();
        harness_->tap(XK_space);
        ASSERT_TRUE(harness_->wait_for_screen(at_prompt));
    }
    void TearDown() override {
        if (!layout_.empty()) run("setxkbmap -display " + name_ + " " + layout_);
        if (other_display_) {
            XDestroyWindow(other_display_, other_);
            XCloseDisplay(other_display_);
        }
        if (harness_ && harness_->available()) {
            harness_->request_close();
            EXPECT_EQ(harness_->wait_exit(), 0);
        }
    }

    // A plain window of the test's own, for the focus to go to.
    void open_other_window() {
        other_display_ = XOpenDisplay(name_.c_str());
        ASSERT_NE(other_display_, nullptr);
        other_ = XCreateSimpleWindow(other_display_, DefaultRootWindow(other_display_), 700, 0, 200,
                                     100, 0, 0, 0);
        XStoreName(other_display_, other_, "other");
        XMapWindow(other_display_, other_);
        XSync(other_display_, False);
        const auto until = clock_type::now() + window_deadline;
        XWindowAttributes attributes{};
        while (XGetWindowAttributes(other_display_, other_, &attributes) &&
               attributes.map_state != IsViewable && clock_type::now() < until)
            std::this_thread::sleep_for(milliseconds(10));
        ASSERT_EQ(attributes.map_state, IsViewable);
    }

    // Through the window manager, as Alt+Tab or a click would; --sync waits until it is done.
    void xdotool(const std::string& arguments) {
        ASSERT_TRUE(run("DISPLAY=" + name_ + " xdotool " + arguments)) << arguments;
    }
    void focus_other() { xdotool("windowactivate --sync " + std::to_string(other_)); }
    void focus_game() { xdotool("search --name '^Untitled$' windowactivate --sync"); }

    // The modifier goes down in the game and comes up in the other window.
    void let_go_elsewhere(unsigned long modifier) {
        harness_->press(modifier);
        focus_other();
        harness_->release(modifier);
        focus_game();
    }

    // Remembers the layout to put back, then switches the test server's keyboard to another.
    void use_layout(const std::string& layout) {
        if (layout_.empty()) layout_ = "-layout us";
        ASSERT_TRUE(run("setxkbmap -display " + name_ + " -layout " + layout));
    }

    std::string name_;
    std::optional<x11_window_harness> harness_;
    Display* other_display_ = nullptr;
    Window other_ = 0;
    std::string layout_; // setxkbmap arguments that restore the layout
};

// A release that went to another window must not leave the modifier held in the game: Alt
// would turn every Enter into the full-screen switch, Ctrl would take 3 as Ctrl+3 (no key
// press, so a waiting screen would not end).
TEST_F(desktop_keys_test, a_modifier_let_go_in_another_window_is_not_held_in_the_game) {
    open_other_window();
    focus_game();
    for (const unsigned long modifier : {XK_Alt_L, XK_Control_L, XK_Shift_L}) {
        SCOPED_TRACE(XKeysymToString(modifier));
        let_go_elsewhere(modifier);
        harness_->type_text("help\n");
        ASSERT_TRUE(harness_->wait_for_screen(help_waits)) << typed(harness_->last_screen());
        const window_geometry g = harness_->geometry();
        EXPECT_EQ(g.width, 640);
        EXPECT_EQ(g.height, 400);
        let_go_elsewhere(modifier);
        harness_->tap(XK_3); // any key ends the help screen
        ASSERT_TRUE(harness_->wait_for_screen(at_prompt));
    }
}

// With the server's auto-repeat on, a held key types while it is held, and once it is let go
// nothing more: a b typed after the release must be the last letter, and stay so.
TEST_F(desktop_keys_test, a_held_key_types_while_held_and_nothing_after_release) {
    const auto pressed_at = clock_type::now();
    harness_->press(XK_a);
    ASSERT_TRUE(harness_->wait_for_screen([](const decoded_screen& s) {
        return std::regex_match(typed(s), std::regex("A{5,}"));
    })) << "no repeats while held: "
        << typed(harness_->last_screen());
    std::this_thread::sleep_until(pressed_at + std::chrono::seconds(2));
    harness_->release(XK_a);
    harness_->tap(XK_b);
    ASSERT_TRUE(harness_->wait_for_screen(
        [](const decoded_screen& s) { return typed(s).find('B') != std::string::npos; }));
    // An absence can only be watched for a while: longer than the repeat delay and many
    // repeats, as the issue measured it (letters went on for seconds).
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(harness_->wait_for_screen([](const decoded_screen&) { return true; }));
    EXPECT_TRUE(std::regex_match(typed(harness_->last_screen()), std::regex("A{5,}B")))
        << typed(harness_->last_screen());
}

// Shift+Tab (X's ISO_Left_Tab) is the back-tab key, and a letter of a layout beyond the code
// page is still a key: both end a "PRESS ANY KEY" screen. The inventory screen takes the first
// key press (the help screen first waits for any key-down, which Shift alone would be).
TEST_F(desktop_keys_test, shift_tab_and_a_cyrillic_letter_end_a_waiting_screen) {
    const auto inventory_waits = [](const decoded_screen& s) {
        return at_inventory(s) && shows(s, "PRESS ANY KEY...");
    };
    harness_->type_text("inventory\n");
    ASSERT_TRUE(harness_->wait_for_screen(inventory_waits));
    harness_->tap(XK_Tab, key_shift);
    ASSERT_TRUE(harness_->wait_for_screen(at_prompt)) << "Shift+Tab did not end the screen";

    harness_->type_text("inventory\n");
    ASSERT_TRUE(harness_->wait_for_screen(inventory_waits));
    use_layout("ru");
    xdotool("key Cyrillic_ef"); // a fresh connection knows the new keymap at once
    ASSERT_TRUE(harness_->wait_for_screen(at_prompt)) << "a Cyrillic letter did not end it";
}

} // namespace
} // namespace gh::testing
