// The game driven hard in its real window: what the reliability tests share. Starting the
// game, knowing where it stands from the decoded window (introduction, prompt, screens,
// closing prompt), getting it back to a prompt whatever was typed before, watching for
// message boxes, and the process's life and memory from /proc.
#pragma once
// gtest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/failed_test_capture.h"
#include "tests/support/trimmed.h"
#include "tests/support/x11_window_harness.h"

namespace gh::testing {

// Row r (1-based) of a decoded screen, without trailing blanks.
inline std::string row(const decoded_screen& screen, int r) {
    return trimmed(screen.row_text(r - 1));
}

inline bool shows(const decoded_screen& screen, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (row(screen, r).find(text) != std::string::npos) return true;
    return false;
}

// The screens of the game, as the window shows them.
inline bool at_introduction(const decoded_screen& s) {
    return row(s, 6) == "brave enough to continue?";
}
// The turn screen with the countdown running over it: the prompt takes keys.
inline bool at_prompt(const decoded_screen& s) {
    static const std::regex countdown(" {32}[ \\d]{3}:\\d*\\.?\\d* *");
    return row(s, 12) == "If you are stuck just type HELP." &&
           std::regex_match(s.row_text(1), countdown);
}
inline bool at_help(const decoded_screen& s) {
    return row(s, 1) == "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...";
}
inline bool at_inventory(const decoded_screen& s) {
    return row(s, 1) == "INVENTORY...";
}
inline bool at_closing_prompt(const decoded_screen& s) {
    return row(s, 25) == "Press any key to continue";
}
// The moves counter of a turn screen, or -1.
inline int moves_shown(const decoded_screen& s) {
    const std::string text = row(s, 14);
    std::smatch parts;
    if (!std::regex_match(text, parts, std::regex("Moves: (\\d+)"))) return -1;
    return std::stoi(parts[1].str());
}

class reliability_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.available()) GTEST_SKIP() << "no X display (DISPLAY is not set)";
        ASSERT_EQ(harness.error(), "");
        keys_ = XOpenDisplay(nullptr);
        ASSERT_NE(keys_, nullptr);
        titles_before_ = harness.window_titles();
    }

    void TearDown() override {
        if (keys_) {
            release_held_keys();
            caps_lock_off(); // the X server is shared with the tests after this one
            XCloseDisplay(keys_);
        }
        keep_capture_of_failed_test(harness);
    }

    std::string report() const {
        std::string text;
        for (int r = 0; r < 25; ++r)
            text += harness.last_screen().row_text(r) + "\n";
        return text;
    }

    // Starts the game and waits for its introduction in the window at the top-left corner.
    void start_game() {
        ASSERT_TRUE(harness.open_program({GH_GAME_PROGRAM, {}, {}, ""}, at_introduction))
            << harness.error() << "\n"
            << report();
    }

    // Past the introduction to the first prompt.
    void start_playing() {
        ASSERT_NO_FATAL_FAILURE(start_game());
        harness.tap(XK_space);
        ASSERT_TRUE(harness.wait_for_screen(at_prompt)) << report();
    }

    // The program still runs: its process exists and has not ended (no zombie either).
    bool alive() const {
        std::ifstream stat("/proc/" + std::to_string(harness.pid()) + "/stat");
        std::string text;
        if (!std::getline(stat, text)) return false;
        const auto close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
    }

    // Resident memory of the program in kilobytes, 0 when unknown.
    long resident_kb() const {
        std::ifstream status("/proc/" + std::to_string(harness.pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0;
    }

    // Titles of top-level windows that were not there before the test and are not the
    // game's own: a message box (an error box is titled "Unhandled Error #...").
    std::vector<std::string> boxes() {
        std::vector<std::string> found;
        for (const std::string& title : harness.window_titles())
            if (title != "Untitled" && std::find(titles_before_.begin(), titles_before_.end(),
                                                 title) == titles_before_.end())
                found.push_back(title);
        return found;
    }
    static std::string joined(const std::vector<std::string>& titles) {
        std::string text;
        for (const std::string& t : titles)
            text += (text.empty() ? "" : ", ") + t;
        return text;
    }

    // Raw key events on a connection of the test's own; they go to the focused window.
    void key(unsigned keycode, bool down) {
        XTestFakeKeyEvent(keys_, keycode, down ? True : False, CurrentTime);
        XFlush(keys_);
        if (down)
            held_.push_back(keycode);
        else
            held_.erase(std::remove(held_.begin(), held_.end(), keycode), held_.end());
    }
    unsigned keycode(unsigned long keysym) const { return XKeysymToKeycode(keys_, keysym); }
    void release_held_keys() {
        while (!held_.empty())
            key(held_.back(), false);
        XSync(keys_, False);
    }
    bool caps_lock_on() {
        XkbStateRec state{};
        XkbGetState(keys_, XkbUseCoreKbd, &state);
        return state.locked_mods & LockMask;
    }
    void caps_lock_off() {
        for (int i = 0; i < 2 && caps_lock_on(); ++i) {
            key(keycode(XK_Caps_Lock), true);
            key(keycode(XK_Caps_Lock), false);
            XSync(keys_, False);
        }
    }

    // Gets the game back to a prompt with an empty command, whatever was typed before: keys
    // that end a screen, then Enter at the prompt to have the keys still queued flushed by
    // the next prompt. Every wait is against a deadline.
    bool settle_at_prompt(std::chrono::milliseconds deadline = std::chrono::seconds(120)) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < until) {
            if (harness.wait_for_screen(at_prompt, std::chrono::seconds(2))) return true;
            if (!alive()) return false;
            harness.tap(XK_Escape); // ends a screen's wait for a key; the prompt ignores it
            harness.tap(XK_Return); // ends a prompt; the next one empties the key queues
        }
        return false;
    }

    // Types a command at a prompt until the game shows what it leads to. Keys still queued
    // from a flood may swallow the first tries.
    bool command(const std::string& text,
                 const std::function<bool(const decoded_screen&)>& leads_to, int tries = 10) {
        for (int i = 0; i < tries; ++i) {
            if (!settle_at_prompt()) return false;
            harness.type_text(text + "\n");
            if (harness.wait_for_screen(leads_to, std::chrono::seconds(6))) return true;
        }
        return false;
    }

    x11_window_harness harness;
    ::Display* keys_ = nullptr;
    std::vector<unsigned> held_;
    std::vector<std::string> titles_before_;
};

} // namespace gh::testing
