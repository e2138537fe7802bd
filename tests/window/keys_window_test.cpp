// Real keys in the real window: XTEST keys typed into the show_keys program, whose screen lists
// every code read_key_hit returns and every text read_key_press returns, decoded from captures.
// Also Pause, Ctrl+Break, Alt+Enter and the Caps Lock switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/input/key_codes.h"
#include "tests/support/failed_test_capture.h"
#include "tests/support/x11_window_harness.h"

// Xlib last: its macros (None, Bool, Status) clash with gtest's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace gh::testing {
namespace {

using clock_type = std::chrono::steady_clock;

// ---- The server's keyboard controls ------------------------------------------------------

// Lock states and auto-repeat live in the X server, which the window tests share: each test
// sets what it needs and puts back what it found. A connection of its own, since the
// harness's is private.
class keyboard_controls {
  public:
    keyboard_controls() : display_(XOpenDisplay(nullptr)) {
        if (display_) num_lock_mask_ = XkbKeysymToModifiers(display_, XK_Num_Lock);
    }
    ~keyboard_controls() {
        if (display_) XCloseDisplay(display_);
    }
    bool available() const { return display_ != nullptr; }
    keyboard_controls(const keyboard_controls&) = delete;
    keyboard_controls& operator=(const keyboard_controls&) = delete;

    struct settings {
        bool caps_lock = false;
        bool num_lock = false;
        bool auto_repeat = true;
    };

    settings read() {
        settings s;
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        s.caps_lock = (state.locked_mods & LockMask) != 0;
        s.num_lock = (state.locked_mods & num_lock_mask_) != 0;
        XKeyboardState keyboard{};
        XGetKeyboardControl(display_, &keyboard);
        s.auto_repeat = keyboard.global_auto_repeat == AutoRepeatModeOn;
        return s;
    }

    void write(const settings& s) {
        XkbLockModifiers(display_, XkbUseCoreKbd, LockMask | num_lock_mask_,
                         (s.caps_lock ? LockMask : 0) | (s.num_lock ? num_lock_mask_ : 0));
        if (s.auto_repeat)
            XAutoRepeatOn(display_);
        else
            XAutoRepeatOff(display_);
        XSync(display_, False);
    }

  private:
    Display* display_ = nullptr;
    unsigned num_lock_mask_ = 0;
};

// ---- What show_keys shows ----------------------------------------------------------------

// Entries by sequence number (mod 10000): the code of a key hit, the bytes of a key press.
struct shown_entries {
    std::map<uint32_t, std::string> hits;
    std::map<uint32_t, std::string> presses;
};

// One 12-character field "ssss:value"; nothing for an empty or undecodable field.
std::optional<std::pair<uint32_t, std::string>> parse_entry(const std::string& field) {
    if (field.size() < 6 || field[4] != ':') return std::nullopt;
    for (int i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return std::nullopt;
    std::string value = field.substr(5);
    value.erase(value.find_last_not_of(' ') + 1);
    if (value.empty()) return std::nullopt;
    for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != ',')
            return std::nullopt;
    return std::make_pair(static_cast<uint32_t>(std::stoul(field.substr(0, 4))), value);
}

void read_region(const decoded_screen& screen, int32_t first_row, int32_t rows,
                 std::map<uint32_t, std::string>& into) {
    for (int32_t row = first_row; row < first_row + rows; ++row) {
        const std::string text = screen.row_text(row);
        for (int32_t field = 0; field < 6; ++field)
            if (auto entry = parse_entry(text.substr(static_cast<std::size_t>(field) * 13, 12)))
                into[entry->first] = entry->second;
    }
}

shown_entries read_entries(const decoded_screen& screen) {
    shown_entries shown;
    read_region(screen, 2, 12, shown.hits);    // rows 3-14
    read_region(screen, 15, 9, shown.presses); // rows 16-24
    return shown;
}

// The status file: the loop counter, and how often the program came to a statement check
// while paused.
struct program_status {
    uint32_t counter = 0;
    uint32_t holds = 0; // statement checks it came to while paused
};

std::optional<program_status> read_status(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string record((std::istreambuf_iterator<char>(file)), {});
    if (record.size() != 22 || record[10] != ' ' || record[21] != '\n') return std::nullopt;
    if (record.find_first_not_of("0123456789 \n") != std::string::npos) return std::nullopt;
    program_status status;
    status.counter = static_cast<uint32_t>(std::stoul(record.substr(0, 10)));
    status.holds = static_cast<uint32_t>(std::stoul(record.substr(11, 10)));
    return status;
}

// The loop counter on row 1, after "statements ".
std::optional<uint32_t> shown_counter(const decoded_screen& screen) {
    const std::string row = screen.row_text(0);
    if (row.rfind("statements ", 0) != 0) return std::nullopt;
    const std::size_t end = row.find(' ', 11);
    const std::string digits = row.substr(11, end == std::string::npos ? end : end - 11);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(digits));
}

std::string text_of(const decoded_screen& screen) {
    std::string text;
    for (int32_t row = 0; row < screen.rows; ++row)
        text += screen.row_text(row) + "\n";
    return text;
}

std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values)
        text += (text.empty() ? "" : " ") + v;
    return "[" + text + "]";
}

std::vector<std::string> as_text(const std::vector<int32_t>& codes) {
    std::vector<std::string> text;
    for (int32_t code : codes)
        text.push_back(std::to_string(code));
    return text;
}

// ---- The fixture -------------------------------------------------------------------------

class keys_window_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (DISPLAY is not set)";
        // A server started without -noreset resets when its last client leaves, as happens
        // between two tests, and drops connections meanwhile: that must not pass as a skip.
        ASSERT_TRUE(harness.available())
            << "no connection to the X display " << std::getenv("DISPLAY")
            << " (was the server started with -noreset?)";
        ASSERT_EQ(harness.error(), "");
        ASSERT_TRUE(controls.available());
        found = controls.read();
        restore = true;
        // Locks off, so that letters and the keypad give their plain codes, and no server
        // auto-repeat, so that a test process held up between a key's press and release
        // cannot turn one tap into several.
        controls.write({false, false, false});

        static int runs = 0;
        status_path = (std::filesystem::temp_directory_path() /
                       ("gravenhold-keys-" + std::to_string(getpid()) + "-" +
                        std::to_string(++runs) + ".status"))
                          .string();
        ASSERT_TRUE(
            harness.open_program({GH_E2E_PROGRAM_DIR "/e2e_show_keys", {status_path}, {}, ""},
                                 [](const decoded_screen& s) {
                                     return s.row_text(0).rfind("statements ", 0) == 0 &&
                                            s.row_text(14).rfind("key presses", 0) == 0;
                                 }))
            << harness.error() << "\n"
            << text_of(harness.last_screen());
    }

    void TearDown() override {
        if (restore) controls.write(found);
        if (!status_path.empty()) std::filesystem::remove(status_path);
        keep_capture_of_failed_test(harness);
    }

    // Waits until the screen shows the next hits.size() key hits and presses.size() key
    // presses, then returns them (and checks that nothing beyond them is shown yet).
    std::pair<std::vector<std::string>, std::vector<std::string>>
    next_entries(std::size_t hit_count, std::size_t press_count, const std::string& what) {
        shown_entries shown;
        auto all_there = [&](const decoded_screen& s) {
            shown = read_entries(s);
            for (std::size_t i = 0; i < hit_count; ++i)
                if (!shown.hits.count((next_hit + i) % 10000)) return false;
            for (std::size_t i = 0; i < press_count; ++i)
                if (!shown.presses.count((next_press + i) % 10000)) return false;
            return true;
        };
        std::pair<std::vector<std::string>, std::vector<std::string>> got;
        if (!harness.wait_for_screen(all_there)) {
            ADD_FAILURE() << what << ": the program did not show " << hit_count
                          << " key hits from number " << next_hit << " and " << press_count
                          << " key presses from number " << next_press << "\n"
                          << text_of(harness.last_screen());
            return got;
        }
        for (std::size_t i = 0; i < hit_count; ++i)
            got.first.push_back(shown.hits[(next_hit + i) % 10000]);
        for (std::size_t i = 0; i < press_count; ++i)
            got.second.push_back(shown.presses[(next_press + i) % 10000]);
        EXPECT_FALSE(shown.hits.count((next_hit + hit_count) % 10000))
            << what
            << ": a key hit more than expected: " << shown.hits[(next_hit + hit_count) % 10000];
        EXPECT_FALSE(shown.presses.count((next_press + press_count) % 10000))
            << what << ": a key press more than expected: "
            << shown.presses[(next_press + press_count) % 10000];
        next_hit += static_cast<uint32_t>(hit_count);
        next_press += static_cast<uint32_t>(press_count);
        return got;
    }

    void expect_next(const std::vector<int32_t>& hits, const std::vector<std::string>& presses,
                     const std::string& what) {
        auto [shown_hits, shown_presses] = next_entries(hits.size(), presses.size(), what);
        if (shown_hits.size() != hits.size()) return; // next_entries reported it
        EXPECT_EQ(joined(shown_hits), joined(as_text(hits))) << what << ": key hits";
        EXPECT_EQ(joined(shown_presses), joined(presses)) << what << ": key presses";
    }

    std::optional<program_status>
    wait_for_status(const std::function<bool(const program_status&)>& wanted) {
        const auto until = clock_type::now() + window_deadline;
        for (;;) {
            std::optional<program_status> status = read_status(status_path);
            if (status && wanted(*status)) return status;
            if (clock_type::now() >= until) return std::nullopt;
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    x11_window_harness harness;
    keyboard_controls controls;
    keyboard_controls::settings found;
    bool restore = false;
    std::string status_path;
    uint32_t next_hit = 1; // sequence numbers of the next entries the program will show
    uint32_t next_press = 1;
};

// ---- Typing --------------------------------------------------------------------------------

struct key_case {
    const char* name;
    unsigned long keysym;
    unsigned modifiers;
    std::vector<int32_t> hits;        // what read_key_hit returns, releases negated
    std::vector<std::string> presses; // read_key_press texts, bytes in decimal
};

constexpr int32_t shift_l = key_code::shift_left, ctrl_l = key_code::ctrl_left,
                  alt_l = key_code::alt_left;

// A key with a modifier: the modifier's press and release around the key's.
key_case with(const char* name, unsigned long keysym, unsigned modifier, int32_t code,
              std::vector<std::string> presses) {
    const int32_t m = modifier == key_shift ? shift_l : modifier == key_control ? ctrl_l : alt_l;
    return {name, keysym, modifier, {m, code, -code, -m}, std::move(presses)};
}

key_case plain(const char* name, unsigned long keysym, int32_t code, std::string press) {
    return {name, keysym, 0, {code, -code}, {std::move(press)}};
}

const std::vector<key_case>& typed_keys() {
    static const std::vector<key_case> keys = [] {
        std::vector<key_case> k = {
            plain("a", XK_a, 97, "97"),
            plain("z", XK_z, 122, "122"),
            with("Shift+a", XK_a, key_shift, 65, {"65"}),
            with("Shift+q", XK_q, key_shift, 81, {"81"}),
            plain("1", XK_1, 49, "49"),
            with("Shift+1", XK_1, key_shift, 33, {"33"}),
            with("Ctrl+a", XK_a, key_control, 97, {"1"}),
            with("Alt+a", XK_a, key_alt, 97, {"0,30"}),
            plain("Enter", XK_Return, 13, "13"),
            plain("Escape", XK_Escape, 27, "27"),
            plain("Backspace", XK_BackSpace, 8, "8"),
            plain("Tab", XK_Tab, 9, "9"),
            plain("space", XK_space, 32, "32"),
            plain("Left", XK_Left, 0x4B00, "0,75"),
            plain("Up", XK_Up, 0x4800, "0,72"),
            plain("Right", XK_Right, 0x4D00, "0,77"),
            plain("Down", XK_Down, 0x5000, "0,80"),
            plain("Home", XK_Home, 0x4700, "0,71"),
            plain("End", XK_End, 0x4F00, "0,79"),
            plain("Page Up", XK_Prior, 0x4900, "0,73"),
            plain("Page Down", XK_Next, 0x5100, "0,81"),
            plain("Delete", XK_Delete, 0x5300, "0,83"),
            plain("keypad Delete", XK_KP_Delete, 0x5300, "0,83"),
            with("Shift+F1", XK_F1, key_shift, 0x3B00, {"0,84"}),
            with("Ctrl+F10", XK_F10, key_control, 0x4400, {"0,103"}),
            with("Shift+F11", XK_F11, key_shift, 0x8500, {"0,133"}),
            plain("F11", XK_F11, 0x8500, "0,133"),
            plain("F12", XK_F12, 0x8600, "0,134"),
            // Ctrl, Shift and Alt with the keys X folds into control bytes: the code is the
            // key's own, the key press its row's column.
            with("Ctrl+Backspace", XK_BackSpace, key_control, 8, {"127"}),
            with("Ctrl+Tab", XK_Tab, key_control, 9, {"0,148"}),
            with("Ctrl+space", XK_space, key_control, 32, {"32"}),
            with("Ctrl+2", XK_2, key_control, 50, {"0,3"}),
            with("Ctrl+3", XK_3, key_control, 51, {}),
            with("Ctrl+6", XK_6, key_control, 54, {"30"}),
            with("Ctrl+8", XK_8, key_control, 56, {}),
            with("Ctrl+grave", XK_grave, key_control, 96, {}),
            with("Ctrl+-", XK_minus, key_control, 45, {"31"}),
            with("Ctrl+[", XK_bracketleft, key_control, 91, {"27"}),
            with("Shift+Tab", XK_Tab, key_shift, 9, {"0,15"}),
            with("Alt+Tab", XK_Tab, key_alt, 9, {}),
            with("Alt+1", XK_1, key_alt, 49, {"0,120"}),
            with("Ctrl+keypad Home", XK_KP_Home, key_control, 0x4700, {"0,119"}),
            with("Ctrl+keypad Left", XK_KP_Left, key_control, 0x4B00, {"0,115"}),
            with("Alt+keypad Page Down", XK_KP_Next, key_alt, 0x5100, {"0,161"}),
            with("Ctrl+keypad Delete", XK_KP_Delete, key_control, 0x5300, {"0,147"}),
            with("Ctrl+keypad *", XK_KP_Multiply, key_control, 42, {}),
            with("Ctrl+keypad Enter", XK_KP_Enter, key_control, 13, {"10"}),
        };
        for (int i = 0; i < 10; ++i) {
            static const char* names[] = {"F1", "F2", "F3", "F4", "F5",
                                          "F6", "F7", "F8", "F9", "F10"};
            k.push_back(plain(names[i], XK_F1 + static_cast<unsigned long>(i), 0x3B00 + i * 0x100,
                              "0," + std::to_string(59 + i)));
        }
        return k;
    }();
    return keys;
}

// Six keys at a time: never more key presses than the 15 the buffer holds, whenever the
// program gets round to reading them.
TEST_F(keys_window_test, typed_keys_give_their_codes_and_key_press_texts) {
    const std::vector<key_case>& keys = typed_keys();
    for (std::size_t first = 0; first < keys.size(); first += 6) {
        std::vector<int32_t> hits;
        std::vector<std::string> presses;
        std::string names;
        for (std::size_t i = first; i < std::min(first + 6, keys.size()); ++i) {
            harness.tap(keys[i].keysym, keys[i].modifiers);
            hits.insert(hits.end(), keys[i].hits.begin(), keys[i].hits.end());
            presses.insert(presses.end(), keys[i].presses.begin(), keys[i].presses.end());
            names += std::string(names.empty() ? "" : ", ") + keys[i].name;
        }
        expect_next(hits, presses, names);
    }
}

// Ctrl+Enter reads as Enter (13) with the key press of its Ctrl column, the byte 10; X folds
// Ctrl+Enter and Ctrl+M into the same byte, the key symbols keep them apart.
TEST_F(keys_window_test, ctrl_enter_reads_as_enter_with_the_byte_10) {
    harness.tap(XK_Return, key_control);
    expect_next({ctrl_l, 13, -13, -ctrl_l}, {"10"}, "Ctrl+Enter");
    // The letter with the same byte stays a letter, before and after an Enter.
    harness.tap(XK_m, key_control);
    expect_next({ctrl_l, 109, -109, -ctrl_l}, {"13"}, "Ctrl+M");
    harness.tap(XK_Return, key_control);
    expect_next({ctrl_l, 13, -13, -ctrl_l}, {"10"}, "Ctrl+Enter again");
}

// ---- Layouts and auto-repeat ------------------------------------------------------------

// The server's keyboard layout, put back as it was found (other tests share the server).
class layout_guard {
  public:
    explicit layout_guard(const std::string& layout) {
        ok_ = std::system(("setxkbmap -layout " + layout).c_str()) == 0;
    }
    ~layout_guard() { [[maybe_unused]] const int r = std::system("setxkbmap -layout us"); }
    layout_guard(const layout_guard&) = delete;
    layout_guard& operator=(const layout_guard&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// A German keyboard gives its characters: the Y and Z keys change places, the umlaut and the
// sharp s are their Latin-1 bytes, AltGr+Q is the at sign, a dead key is no key and the letter
// after it is itself, and AltGr+E's euro sign, which the code page cannot hold, is a key with
// the code 0xFF00 (its key press the bytes 0 and 255).
TEST_F(keys_window_test, a_german_layout_gives_its_characters) {
    layout_guard german("de");
    ASSERT_TRUE(german.ok());
    // The harness's connection learns the new keymap with its next reply.
    ASSERT_TRUE(harness.wait_for_screen([](const decoded_screen&) { return true; }));
    harness.tap(XK_z);
    harness.tap(XK_y);
    harness.tap(XK_adiaeresis);
    harness.tap(XK_ssharp);
    expect_next({122, -122, 121, -121, 228, -228, 223, -223}, {"122", "121", "228", "223"},
                "z, y, a umlaut, sharp s");
    harness.press(XK_ISO_Level3_Shift);
    harness.tap(XK_q);
    harness.tap(XK_e);
    harness.release(XK_ISO_Level3_Shift);
    expect_next({64, -64, 0xFF00, -0xFF00}, {"64", "0,255"}, "AltGr+Q and AltGr+E");
    harness.tap(XK_dead_circumflex);
    harness.tap(XK_e);
    expect_next({101, -101}, {"101"}, "dead circumflex, then e");
}

// The shift-state byte at 0x417, as show_keys shows it on row 1.
std::optional<int> shown_shift_state(const decoded_screen& screen) {
    std::smatch parts;
    const std::string row = screen.row_text(0);
    if (!std::regex_search(row, parts, std::regex("shift (\\d+)"))) return std::nullopt;
    return std::stoi(parts[1].str());
}

// With the server's auto-repeat on, a held Insert repeats as presses only, and insert mode
// (bit 7 of the shift state) flips once for the whole hold.
TEST_F(keys_window_test, insert_held_flips_insert_mode_once) {
    controls.write({false, false, true});
    harness.press(XK_Insert);
    // Held until it has repeated: two more presses on the screen.
    ASSERT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) {
        const shown_entries shown = read_entries(s);
        return shown.hits.count(next_hit + 2) && shown.hits.at(next_hit + 2) == "20992";
    })) << text_of(harness.last_screen());
    harness.release(XK_Insert);
    controls.write({false, false, false});
    ASSERT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) {
        for (const auto& [number, code] : read_entries(s).hits)
            if (number >= next_hit && code == "-20992") return true;
        return false;
    })) << text_of(harness.last_screen());
    for (const auto& [number, code] : read_entries(harness.last_screen()).hits) {
        if (number >= next_hit) {
            EXPECT_TRUE(code == "20992" || code == "-20992") << code;
        }
    }
    EXPECT_EQ(shown_shift_state(harness.last_screen()), 128) << text_of(harness.last_screen());
    harness.tap(XK_Insert);
    EXPECT_TRUE(harness.wait_for_screen([](const decoded_screen& s) {
        return shown_shift_state(s) == 0;
    })) << "a second press did not switch insert mode off";
}

// ---- Pause ---------------------------------------------------------------------------------

// The window shows nothing new while paused, so the program's status file tells when the
// pause took hold and that the program stood still. The release of Pause comes through the
// runtime's second X connection (freeglut never reports Pause), so it has no order against
// keys on freeglut's connection: the two releases are compared as a set.
TEST_F(keys_window_test, pause_holds_the_program_until_the_next_key_which_is_swallowed) {
    harness.tap(XK_a);
    expect_next({97, -97}, {"97"}, "a before the pause");

    harness.tap(XK_Pause);
    const std::optional<program_status> held =
        wait_for_status([](const program_status& s) { return s.holds > 0; });
    ASSERT_TRUE(held.has_value()) << "the program did not reach a statement check paused";

    // An absence can only be watched for a while: some twenty passes of the program's loop.
    // The program builds every frame itself, so the window can show nothing the program did
    // not do; a present already under way when the key came may still show an earlier pass.
    for (int look = 0; look < 25; ++look) {
        std::this_thread::sleep_for(milliseconds(10));
        ASSERT_TRUE(harness.wait_for_screen([](const decoded_screen&) { return true; }));
        const std::optional<uint32_t> shown = shown_counter(harness.last_screen());
        ASSERT_TRUE(shown.has_value()) << text_of(harness.last_screen());
        ASSERT_LE(*shown, held->counter) << "the window moved on while paused";
        const std::optional<program_status> status = read_status(status_path);
        ASSERT_TRUE(status.has_value());
        ASSERT_EQ(status->counter, held->counter) << "the program ran while paused";
        ASSERT_EQ(status->holds, 1u);
    }

    harness.tap(XK_x); // ends the pause; its press reaches neither buffer
    ASSERT_TRUE(wait_for_status([&](const program_status& s) { return s.counter > held->counter; }))
        << "the program did not go on after the key";
    EXPECT_TRUE(harness.wait_for_screen([&](const decoded_screen& s) {
        const std::optional<uint32_t> shown = shown_counter(s);
        return shown && *shown > held->counter;
    })) << "the window did not move on after the key";

    // The two releases, and no press: the key that ended the pause is swallowed. z comes only
    // once both releases are shown, so a stray entry would sit before its own.
    auto [releases, presses] = next_entries(2, 0, "the releases of Pause and x");
    EXPECT_EQ(joined(releases), "[-" + std::to_string(key_code::pause) + " -120]");
    harness.tap(XK_z);
    expect_next({122, -122}, {"122"}, "z after the pause");
}

// ---- Ctrl+Break ----------------------------------------------------------------------------

// Break ends the process through the orderly shutdown: exit code 0, and no closing prompt
// (which would wait for a key that never comes).
TEST_F(keys_window_test, ctrl_break_ends_the_program_with_exit_code_0) {
    harness.tap(XK_a);
    expect_next({97, -97}, {"97"}, "a before Break");
    harness.tap(XK_Pause, key_control); // Ctrl+Pause is Break
    const std::optional<int> code = harness.wait_exit();
    ASSERT_TRUE(code.has_value()) << "the program did not end after Ctrl+Break";
    EXPECT_EQ(*code, 0);
}

// ---- Alt+Enter -----------------------------------------------------------------------------

// The full-screen cycle itself is window_test's; here the keys: Alt+Enter reaches the program
// only as the Alt key and the release of Enter, never as an Enter press.
TEST_F(keys_window_test, alt_enter_cycles_full_screen_and_reaches_the_program_as_no_enter) {
    const window_geometry screen = harness.screen_size();
    harness.tap(XK_Return, key_alt);
    ASSERT_TRUE(harness.wait_for_geometry([&](const window_geometry& g) {
        return g.width == screen.width && g.height == screen.height;
    }));
    for (int i = 0; i < 4; ++i)
        harness.tap(XK_Return, key_alt);
    ASSERT_TRUE(harness.wait_for_geometry(
        [](const window_geometry& g) { return g.width == 640 && g.height == 400; }));
    ASSERT_TRUE(harness.move_to_origin());

    std::vector<int32_t> hits;
    for (int i = 0; i < 5; ++i)
        hits.insert(hits.end(), {alt_l, -13, -alt_l});
    expect_next(hits, {}, "five times Alt+Enter");
    harness.tap(XK_Return);
    expect_next({13, -13}, {"13"}, "Enter without Alt");
}

// ---- Caps Lock -----------------------------------------------------------------------------

// Caps Lock has no key code of its own: the display thread follows the lock's state and records
// the switch as a press of key_code::caps_lock when it goes on and a release when it goes off.
// While it is on, letters arrive in upper case, and Ctrl still turns a letter's control character
// back into the lower-case letter (Caps Lock is no Shift).
TEST_F(keys_window_test, switching_caps_lock_records_100301_and_its_release) {
    harness.tap(XK_Caps_Lock);
    expect_next({key_code::caps_lock}, {}, "Caps Lock on");
    harness.tap(XK_a);
    harness.tap(XK_a, key_control);
    expect_next({65, -65, ctrl_l, 97, -97, -ctrl_l}, {"65", "1"}, "a and Ctrl+a with Caps Lock on");
    harness.tap(XK_Caps_Lock);
    expect_next({-key_code::caps_lock}, {}, "Caps Lock off");
    harness.tap(XK_a);
    expect_next({97, -97}, {"97"}, "a with Caps Lock off");
}

} // namespace
} // namespace gh::testing
