// From the window's key events (key symbols with their modifier state, through the window key
// feed) to the ring, the key-press buffer, the shift-state bytes, held_keys and the scan-code
// queue.
#include <X11/keysym.h> // the symbols' values only; no X connection

#include <array>
#include <atomic>
#include <optional>
#include <thread>

#include "runtime/frontends/window/x_keysyms.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_translation.h"
#include "runtime/input/window_key_feed.h"
#include "tests/unit/input/key_test_support.h"

namespace gh {
namespace {

using testing::drain_ring;
using testing::key_press;
using testing::key_press_entries;

constexpr int shift = 1;
constexpr int ctrl = 2;
constexpr int alt = 4;

enum class op {
    key,       // a key press of the window: a key symbol with the event's modifiers
    key_up,    // its release
    focus_out, // the window lost the keyboard
    focus_in,  // the window has it again; value: bit n set when modifier n is down
    down,      // key_down of a code
    up,        // key_up of a code
    caps,      // the platform's Caps Lock toggle becomes value (mirrored by op::mirror)
    num,       // the same for Num Lock
    scroll,    // the same for Scroll Lock
    mirror,    // the display thread's mirror_lock_keys
};

struct step {
    op what;
    uint32_t value = 0; // a key symbol, a code, a lock state
    int modifiers = 0;
    int times = 1;
    uint32_t plain = 0; // the key's first symbol when it differs from value ('a' for 'A')
};

struct start_state {
    bool caps = false, num = false, scroll = false;
    std::vector<physical_key> held = {};
};

struct key_case {
    const char* name = "";
    start_state start = {};
    std::vector<step> steps = {};
    std::vector<int32_t> ring = {};
    std::vector<key_press> presses = {};
    std::array<int, 3> shift_bytes = {0x00, 0x00, 0x10}; // 0x417, 0x418, 0x496
    std::optional<std::vector<int32_t>> held = std::nullopt;
    std::optional<std::vector<uint8_t>> scans = std::nullopt;
    int paused = 0;
    int exit_requested = 0;
    int full_screen_toggles = 0;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const key_case& c, std::ostream* out) {
    *out << c.name;
}

std::vector<key_press> times(key_press entry, int n) {
    return std::vector<key_press>(n, entry);
}

const std::vector<int32_t> no_codes;
const std::vector<uint8_t> no_scans;

// clang-format off
const key_case key_cases[] = {
    {.name = "lower_case_a",
     .steps = {{op::key, 'a'}, {op::key_up, 'a'}},
     .ring = {97, -97}, .presses = {{97, 30}}, .scans = {{30, 158}}},
    {.name = "ctrl_a_is_the_letter_in_the_ring_and_1_in_the_buffer",
     .steps = {{op::key, XK_Control_L}, {op::key, 'a', ctrl}},
     .ring = {key_code::ctrl_left, 97}, .presses = {{1, 30}}, .shift_bytes = {0x04, 0x01, 0x10}},
    {.name = "ctrl_shift_a_is_upper_case",
     .steps = {{op::key, XK_Shift_L}, {op::key, XK_Control_L}, {op::key, 'A', ctrl | shift, 1, 'a'}},
     .ring = {key_code::shift_left, key_code::ctrl_left, 65}, .presses = {{1, 30}}, .shift_bytes = {0x06, 0x01, 0x10}},
    // Caps Lock makes the symbol upper case; only Shift makes Ctrl+A upper case.
    {.name = "ctrl_a_with_caps_lock_stays_lower_case",
     .start = {.caps = true},
     .steps = {{op::key, XK_Control_L}, {op::key, 'A', ctrl, 1, 'a'}},
     .ring = {key_code::ctrl_left, 97}, .presses = {{1, 30}}, .shift_bytes = {0x44, 0x01, 0x10},
     .held = {{key_code::caps_lock, key_code::ctrl_left, 97}}},
    {.name = "alt_a_is_the_extended_code",
     .steps = {{op::key, XK_Alt_L}, {op::key, 'a', alt}},
     .ring = {key_code::alt_left, 97}, .presses = {{0, 30}}, .shift_bytes = {0x08, 0x02, 0x10}},
    // Enter and M stay apart with Ctrl: the ring has Enter or the letter, the buffer the row's
    // Ctrl byte (10 or 13). A release takes back what its press gave.
    {.name = "ctrl_enter_is_enter_with_the_byte_10",
     .steps = {{op::key, XK_Control_R}, {op::key, XK_Return, ctrl}, {op::key_up, XK_Return, ctrl}},
     .ring = {key_code::ctrl_right, 13, -13}, .presses = {{10, 28}}, .shift_bytes = {0x04, 0x00, 0x11},
     .held = {{key_code::ctrl_right}}},
    {.name = "ctrl_m_is_the_letter_with_the_byte_13",
     .steps = {{op::key, XK_Control_R}, {op::key, 'm', ctrl}, {op::key_up, 'm', ctrl}},
     .ring = {key_code::ctrl_right, 109, -109}, .presses = {{13, 50}}, .shift_bytes = {0x04, 0x00, 0x11},
     .held = {{key_code::ctrl_right}}},
    {.name = "character_127_is_delete",
     .steps = {{op::key, XK_Delete}, {op::key_up, XK_Delete}},
     .ring = {21248, -21248}, .presses = {{0, 83}}, .scans = {{83, 211}}},
    {.name = "keypad_delete_is_delete",
     .steps = {{op::key, XK_KP_Delete}, {op::key_up, XK_KP_Delete}},
     .ring = {21248, -21248}, .presses = {{0, 83}}, .scans = {{83, 211}}},
    {.name = "shift_tab_is_back_tab",
     .steps = {{op::key, XK_Shift_L}, {op::key, XK_ISO_Left_Tab, shift, 1, XK_Tab}},
     .ring = {key_code::shift_left, 9}, .presses = {{0, 15}}, .shift_bytes = {0x02, 0x00, 0x10}},
    {.name = "alt_with_space_tab_escape_makes_no_press",
     .steps = {{op::key, XK_Alt_R}, {op::key, ' ', alt}, {op::key, XK_Tab, alt}, {op::key, XK_Escape, alt}},
     .ring = {key_code::alt_right, 32, 9, 27}, .presses = {}, .shift_bytes = {0x08, 0x00, 0x12}},
    {.name = "alt_enter_toggles_full_screen_and_records_nothing",
     .steps = {{op::key, XK_Alt_L}, {op::key, XK_Return, alt}},
     .ring = {key_code::alt_left}, .presses = {}, .shift_bytes = {0x08, 0x02, 0x10}, .full_screen_toggles = 1},
    {.name = "shift_f11_keeps_its_code",
     .steps = {{op::key, XK_Shift_L}, {op::key, XK_F11, shift}},
     .ring = {key_code::shift_left, 0x8500}, .presses = {{0, 0x85}}, .shift_bytes = {0x02, 0x00, 0x10}},
    {.name = "accented_233_has_no_row",
     .steps = {{op::key, XK_eacute}},
     .ring = {233}, .presses = {{233, 0}}, .scans = no_scans},
    {.name = "shift_alone",
     .steps = {{op::key, XK_Shift_L}},
     .ring = {key_code::shift_left}, .presses = {}, .shift_bytes = {0x02, 0x00, 0x10}, .scans = {{42}}},
    {.name = "right_shift_pressed_and_released",
     .steps = {{op::key, XK_Shift_R}, {op::key_up, XK_Shift_R}},
     .ring = {key_code::shift_right, -key_code::shift_right}, .presses = {}, .held = no_codes, .scans = {{54, 182}}},
    {.name = "held_letter_repeats_until_the_buffer_is_full",
     .steps = {{op::key, 'a', 0, 20}},
     .ring = std::vector<int32_t>(20, 97), .presses = times({97, 30}, 15),
     .held = {{97}}, .scans = {{30}}},
    {.name = "pause",
     .steps = {{op::key, XK_Pause}},
     .ring = {}, .presses = {}, .shift_bytes = {0x00, 0x08, 0x10}, .held = {{key_code::pause}},
     .paused = 1},
    {.name = "pause_twice_stays_paused",
     .steps = {{op::down, key_code::pause}, {op::down, key_code::pause}},
     .ring = {}, .presses = {}, .shift_bytes = {0x00, 0x08, 0x10}, .paused = 1},
    {.name = "shift_that_ends_a_pause_is_swallowed_but_shows_as_held",
     .steps = {{op::key, XK_Pause}, {op::key_up, XK_Pause}, {op::key, XK_Shift_L}},
     .ring = {-key_code::pause}, .presses = {}, .shift_bytes = {0x02, 0x00, 0x10},
     .held = {{key_code::shift_left}}},
    {.name = "pause_then_a_letter_resumes_and_swallows_it",
     .steps = {{op::down, key_code::pause}, {op::up, key_code::pause}, {op::key, 'x'}, {op::key_up, 'x'}},
     .ring = {-key_code::pause, -120}, .presses = {}, .held = no_codes, .scans = {{173}}},
    {.name = "ctrl_break_ends_the_program",
     .steps = {{op::key, XK_Control_L}, {op::key, XK_Break, ctrl, 1, XK_Pause}},
     .ring = {key_code::ctrl_left}, .presses = {}, .shift_bytes = {0x04, 0x01, 0x10}, .exit_requested = 1},
    {.name = "caps_lock_at_start",
     .start = {.caps = true},
     .ring = {}, .presses = {}, .shift_bytes = {0x40, 0x00, 0x10}, .held = {{key_code::caps_lock}}},
    {.name = "caps_lock_at_start_then_off",
     .start = {.caps = true},
     .steps = {{op::caps, 0}, {op::mirror}},
     .ring = {-key_code::caps_lock}, .presses = {}, .held = no_codes, .scans = {{58, 186}}},
    {.name = "caps_lock_switched_on",
     .steps = {{op::caps, 1}, {op::mirror}, {op::mirror}, {op::key, 'A', 0, 1, 'a'}},
     .ring = {key_code::caps_lock, 65}, .presses = {{65, 30}}, .shift_bytes = {0x40, 0x00, 0x10},
     .held = {{key_code::caps_lock, 65}}},
    {.name = "num_lock_with_ctrl_at_start_pauses",
     .start = {.num = true, .held = {physical_key::ctrl_left}},
     .ring = {}, .presses = {}, .shift_bytes = {0x24, 0x01, 0x10}, .held = {{key_code::ctrl_left, key_code::num_lock}},
     .paused = 1},
    // Num Lock is no key event: Ctrl counts only while held when the lamp is next read.
    {.name = "num_lock_read_with_ctrl_held_pauses",
     .steps = {{op::key, XK_Control_L}, {op::num, 1}, {op::mirror}},
     .ring = {key_code::ctrl_left}, .presses = {}, .shift_bytes = {0x24, 0x01, 0x10}, .held = {{key_code::ctrl_left, key_code::num_lock}},
     .scans = {{29}}, .paused = 1},
    {.name = "num_lock_read_after_ctrl_let_go_is_plain_num_lock",
     .steps = {{op::key, XK_Control_L}, {op::num, 1}, {op::key_up, XK_Control_L, ctrl},
               {op::mirror}},
     .ring = {key_code::ctrl_left, -key_code::ctrl_left, key_code::num_lock}, .presses = {}, .shift_bytes = {0x20, 0x00, 0x10},
     .held = {{key_code::num_lock}}, .scans = {{29, 157, 69}}},
    {.name = "keys_held_at_start",
     .start = {.scroll = true, .held = {physical_key::alt_right, physical_key::shift_left}},
     .ring = {}, .presses = {}, .shift_bytes = {0x1A, 0x00, 0x12}, .held = {{200011, key_code::shift_left, key_code::alt_right}}},
    {.name = "scroll_lock_key_toggles_scroll_lock",
     .steps = {{op::down, key_code::scroll_lock_key}, {op::up, key_code::scroll_lock_key}},
     .ring = {key_code::scroll_lock_key, -key_code::scroll_lock_key}, .presses = {}, .shift_bytes = {0x10, 0x00, 0x10},
     .held = {{200011}}, .scans = {{70, 198}}},
    {.name = "scroll_lock_mirrored_without_event",
     .steps = {{op::scroll, 1}, {op::mirror}},
     .ring = {}, .presses = {}, .shift_bytes = {0x10, 0x00, 0x10}, .held = {{200011}}},
    {.name = "insert_toggles_on_a_press_not_on_its_repeat",
     .steps = {{op::key, XK_Insert, 0, 2}},
     .ring = {20992, 20992}, .presses = times({0, 82}, 2), .shift_bytes = {0x80, 0x80, 0x10},
     .held = {{20992, 200012}}},
    {.name = "insert_twice_toggles_back",
     .steps = {{op::key, XK_Insert}, {op::key_up, XK_Insert},
               {op::key, XK_Insert}, {op::key_up, XK_Insert}},
     .ring = {20992, -20992, 20992, -20992}, .presses = times({0, 82}, 2), .held = no_codes},
    {.name = "shift_insert_keeps_the_mode",
     .steps = {{op::key, XK_Shift_L}, {op::key, XK_Insert, shift}},
     .ring = {key_code::shift_left, 20992}, .presses = {{0, 82}}, .shift_bytes = {0x02, 0x80, 0x10}},
    {.name = "character_0",
     .steps = {{op::down, 0}, {op::up, 0}},
     .ring = {200013, -200013}, .presses = {{0, 0}}, .held = no_codes},
    {.name = "undefined_two_byte_code",
     .steps = {{op::down, 0x1200}},
     .ring = {0x1200}, .presses = {{0, 0x12}}, .scans = no_scans},
    {.name = "num_lock_begin_and_dead_keys_have_no_code",
     .steps = {{op::key, XK_Num_Lock}, {op::key, XK_KP_Begin}, {op::key, XK_dead_acute},
               {op::key_up, XK_dead_acute}},
     .ring = {}, .presses = {}, .held = no_codes},
    // The release takes back the code of the press, whatever the modifiers do in between.
    {.name = "shift_let_go_before_the_letter",
     .steps = {{op::key, XK_Shift_L}, {op::key, 'A', shift, 1, 'a'}, {op::key_up, XK_Shift_L, shift},
               {op::key_up, 'a'}},
     .ring = {key_code::shift_left, 65, -key_code::shift_left, -65}, .presses = {{65, 30}}, .held = no_codes},
    {.name = "a_repeat_under_new_modifiers_ends_the_first_code",
     .steps = {{op::key, 'a'}, {op::key, XK_Shift_L}, {op::key, 'A', shift, 1, 'a'},
               {op::key_up, 'A', shift, 1, 'a'}},
     .ring = {97, key_code::shift_left, -97, 65, -65}, .presses = {{97, 30}, {65, 30}},
     .shift_bytes = {0x02, 0x00, 0x10}, .held = {{key_code::shift_left}}},
    {.name = "a_release_the_window_never_pressed_is_ignored",
     .steps = {{op::key_up, XK_Tab}},
     .ring = {}, .presses = {}, .held = no_codes},
    {.name = "a_character_outside_the_code_page_is_a_key",
     .steps = {{op::key, XK_Cyrillic_ef}, {op::key_up, XK_Cyrillic_ef}},
     .ring = {0xFF00, -0xFF00}, .presses = {{0, 0xFF}}, .held = no_codes},
    // Losing the keyboard releases the keys but not the lock states or insert mode.
    {.name = "focus_out_releases_every_held_key",
     .start = {.caps = true},
     .steps = {{op::key, XK_Insert}, {op::key_up, XK_Insert}, {op::key, XK_Alt_L},
               {op::key, 'a', alt}, {op::focus_out}, {op::key_up, 'a'}, {op::key_up, XK_Alt_L}},
     .ring = {20992, -20992, key_code::alt_left, 97, -key_code::alt_left, -97}, .presses = {{0, 82}, {0, 30}},
     .shift_bytes = {0xC0, 0x00, 0x10}, .held = {{key_code::caps_lock, 200012}}},
    {.name = "focus_in_takes_the_modifiers_down",
     .steps = {{op::focus_in, 1u << 0 | 1u << 2}, {op::key, XK_Return, shift | ctrl}},
     .ring = {key_code::shift_left, key_code::ctrl_left, 13}, .presses = {{10, 28}}, .shift_bytes = {0x06, 0x01, 0x10}},
    // Held at start-up, let go while another window had the keyboard.
    {.name = "focus_in_releases_a_modifier_that_is_up",
     .start = {.held = {physical_key::alt_left}},
     .steps = {{op::focus_in, 0}, {op::key, XK_Return}},
     .ring = {-key_code::alt_left, 13}, .presses = {{13, 28}}, .held = {{13}}},
    // Alt+Tab into the window: the Alt taken at focus in is let go in the window, so the next
    // Enter is a plain Enter, not Alt+Enter.
    {.name = "focus_in_with_alt_down_then_alt_released_in_the_window",
     .steps = {{op::focus_in, 1u << 4}, {op::key_up, XK_Alt_L, alt}, {op::key, XK_Return}},
     .ring = {key_code::alt_left, -key_code::alt_left, 13}, .presses = {{13, 28}}, .held = {{13}}, .scans = {{56, 184, 28}}},
};
// clang-format on

std::atomic<int> full_screen_toggles{0};
std::atomic<int> alt_held_in_handler{0};

void count_full_screen_toggle() {
    ++full_screen_toggles;
    // Runs outside the key lock: asking the key state here must not deadlock.
    alt_held_in_handler = is_key_held(key_code::alt_left) | is_key_held(key_code::alt_right);
}

class key_sequence_test : public testing::keyboard_fixture,
                          public ::testing::WithParamInterface<key_case> {};

void run(const step& s, testing::fake_keyboard_state& keyboard, window_key_feed& feed) {
    const uint32_t plain = s.plain != 0 ? s.plain : s.value;
    // One key code per key: the symbols' low bytes differ for every key used here.
    const auto keycode = static_cast<uint8_t>(plain ^ (plain >> 8));
    const key_modifiers modifiers{.shift = (s.modifiers & shift) != 0,
                                  .ctrl = (s.modifiers & ctrl) != 0,
                                  .alt = (s.modifiers & alt) != 0};
    const auto bit = [&](int n) { return ((s.value >> n) & 1u) != 0; };
    for (int i = 0; i < s.times; ++i) {
        switch (s.what) {
        case op::key:
        case op::key_up:
            feed.key_event(keycode, platform::decode_key_symbol(s.value, plain), modifiers,
                           s.what == op::key);
            break;
        case op::focus_out:
            feed.focus_lost();
            break;
        case op::focus_in:
            feed.focus_gained({bit(0), bit(1), bit(2), bit(3), bit(4), bit(5)});
            break;
        case op::down:
            key_down(s.value);
            break;
        case op::up:
            key_up(s.value);
            break;
        case op::caps:
            keyboard.caps_lock = s.value != 0;
            break;
        case op::num:
            keyboard.num_lock = s.value != 0;
            break;
        case op::scroll:
            keyboard.scroll_lock = s.value != 0;
            break;
        case op::mirror:
            mirror_lock_keys();
            break;
        }
    }
}

TEST_P(key_sequence_test, gives_the_expected_codes_presses_and_state) {
    const key_case& c = GetParam();
    keyboard.caps_lock = c.start.caps;
    keyboard.num_lock = c.start.num;
    keyboard.scroll_lock = c.start.scroll;
    for (physical_key k : c.start.held)
        keyboard.set_held(k, true);
    full_screen_toggles = 0;
    alt_held_in_handler = 0;
    set_alt_enter_handler(count_full_screen_toggle);

    init_key_state();
    window_key_feed feed;
    for (const step& s : c.steps)
        run(s, keyboard, feed);

    EXPECT_EQ(key_press_entries(), c.presses);
    EXPECT_EQ(drain_ring(), c.ring);
    const uint8_t* memory = low_memory();
    EXPECT_EQ((std::array<int, 3>{memory[0x417], memory[0x418], memory[0x496]}), c.shift_bytes);
    if (c.held) {
        EXPECT_EQ(held_keys_snapshot(), *c.held);
    }
    if (c.scans) {
        EXPECT_EQ(scan_code_queue_snapshot(), *c.scans);
    }
    EXPECT_EQ(shared.paused.load(), c.paused);
    if (c.paused) {
        EXPECT_EQ(shared.event_pending.load(), 1);
    }
    EXPECT_EQ(shared.exit_requested.load(), c.exit_requested);
    EXPECT_EQ(full_screen_toggles.load(), c.full_screen_toggles);
    EXPECT_EQ(alt_held_in_handler.load(), c.full_screen_toggles);
}

INSTANTIATE_TEST_SUITE_P(key_sequences, key_sequence_test, ::testing::ValuesIn(key_cases),
                         [](const ::testing::TestParamInfo<key_case>& info) {
                             return std::string(info.param.name);
                         });

class key_events_test : public testing::keyboard_fixture {};

TEST_F(key_events_test, every_key_down_wakes_a_timed_wait_and_no_release_does) {
    struct wake_case {
        const char* name;
        std::vector<step> before; // with the flag then cleared
        step event;
        int wakes;
    };
    const wake_case cases[] = {
        {"a letter", {}, {op::key, 'a'}, 1},
        {"a release", {{op::key, 'a'}}, {op::key_up, 'a'}, 0},
        {"Shift", {}, {op::key, XK_Shift_L}, 1},
        {"Pause", {}, {op::down, key_code::pause}, 1},
        {"the key that resumes", {{op::down, key_code::pause}}, {op::key, 'x'}, 1},
        {"Break", {}, {op::down, key_code::break_key}, 1},
        {"Alt+Enter", {{op::key, XK_Alt_L}}, {op::key, XK_Return, alt}, 1},
        {"Caps Lock switched on", {{op::caps, 1}}, {op::mirror}, 1},
        {"Caps Lock switched off", {{op::caps, 1}, {op::mirror}, {op::caps, 0}}, {op::mirror}, 0},
    };
    for (const wake_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_control_words();
        reset_key_state();
        keyboard.caps_lock = false;
        window_key_feed feed;
        for (const step& s : c.before)
            run(s, keyboard, feed);
        shared.key_wake_flag = 0;
        run(c.event, keyboard, feed);
        EXPECT_EQ(shared.key_wake_flag.load(), c.wakes);
    }
}

// The key tables as published for the PC keyboard, written out here by hand (not taken from
// the code): every defined row with its scan code and the values with Shift, Ctrl and Alt.
// "self" is the character's or key's own code; 0 is no entry.
constexpr int32_t self = -1;

struct published_row {
    const char* characters; // both characters of the key share the row; "" for a two-byte key
    int32_t code;           // the two-byte key's code (its normal value)
    int scan;
    int32_t shift, ctrl, alt;
};

// clang-format off
const published_row published_rows[] = {
    {"1!",   0,  2, self, 0,      0x7800},
    {"2@",   0,  3, self, 0x0300, 0x7900},
    {"3#",   0,  4, self, 0,      0x7A00},
    {"4$",   0,  5, self, 0,      0x7B00},
    {"5%",   0,  6, self, 0,      0x7C00},
    {"6^",   0,  7, self, 30,     0x7D00},
    {"7&",   0,  8, self, 0,      0x7E00},
    {"8*",   0,  9, self, 0,      0x7F00},
    {"9(",   0, 10, self, 0,      0x8000},
    {"0)",   0, 11, self, 0,      0x8100},
    {"-_",   0, 12, self, 31,     0x8200},
    {"=+",   0, 13, self, 0,      0x8300},
    {"[{",   0, 26, self, 27,     0x1A00},
    {"]}",   0, 27, self, 29,     0x1B00},
    {"\\|",  0, 43, self, 28,     0x2B00},
    {";:",   0, 39, self, 0,      0x2700},
    {"'\"",  0, 40, self, 0,      0x2800},
    {"`~",   0, 41, self, 0,      0x2900},
    {",<",   0, 51, self, 0,      0x3300},
    {".>",   0, 52, self, 0,      0x3400},
    {"/?",   0, 53, self, 0,      0x3500},
    {" ",    0, 57, self, 32,     0},
    {"\b",   0, 14, self, 127,    0x0E00},
    {"\t",   0, 15, 0x0F00, 0x9400, 0},
    {"\r",   0, 28, self, 10,     0},
    {"\x1b", 0,  1, self, 27,     0},
    {"", 0x3B00, 59, 0x5400, 0x5E00, 0x6800}, // F1
    {"", 0x3C00, 60, 0x5500, 0x5F00, 0x6900},
    {"", 0x3D00, 61, 0x5600, 0x6000, 0x6A00},
    {"", 0x3E00, 62, 0x5700, 0x6100, 0x6B00},
    {"", 0x3F00, 63, 0x5800, 0x6200, 0x6C00},
    {"", 0x4000, 64, 0x5900, 0x6300, 0x6D00},
    {"", 0x4100, 65, 0x5A00, 0x6400, 0x6E00},
    {"", 0x4200, 66, 0x5B00, 0x6500, 0x6F00},
    {"", 0x4300, 67, 0x5C00, 0x6600, 0x7000},
    {"", 0x4400, 68, 0x5D00, 0x6700, 0x7100}, // F10
    {"", 0x8500, 87, 0x8500, 0x8900, 0x8B00}, // F11
    {"", 0x8600, 88, 0x8600, 0x8A00, 0x8C00}, // F12
    {"", 0x4700, 71, 0x4700, 0x7700, 0x9700}, // Home
    {"", 0x4800, 72, 0x4800, 0x8D00, 0x9800}, // Up
    {"", 0x4900, 73, 0x4900, 0x8400, 0x9900}, // Page Up
    {"", 0x4B00, 75, 0x4B00, 0x7300, 0x9B00}, // Left
    {"", 0x4D00, 77, 0x4D00, 0x7400, 0x9D00}, // Right
    {"", 0x4F00, 79, 0x4F00, 0x7500, 0x9F00}, // End
    {"", 0x5000, 80, 0x5000, 0x9100, 0xA000}, // Down
    {"", 0x5100, 81, 0x5100, 0x7600, 0xA100}, // Page Down
    {"", 0x5200, 82, 0x5200, 0x9200, 0xA200}, // Insert
    {"", 0x5300, 83, 0x5300, 0x9300, 0xA300}, // Delete
};
// clang-format on

// Letters: both cases give the character itself normally and with Shift, their place in the
// alphabet with Ctrl, and the scan code alone with Alt. Scan codes from A to Z.
constexpr int letter_scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct expected_row {
    int scan = 0;
    int32_t values[4] = {}; // normal, Shift, Ctrl, Alt
};

// Rows by code: 0..255 for characters, 256 + (code >> 8) for two-byte codes; the rest are
// undefined.
std::array<expected_row, 512> published_table() {
    std::array<expected_row, 512> table{};
    for (int i = 0; i < 26; ++i)
        for (const int32_t letter : {'a' + i, 'A' + i})
            table[letter] = {letter_scans[i], {letter, letter, i + 1, letter_scans[i] << 8}};
    for (const published_row& row : published_rows) {
        std::vector<int32_t> codes;
        for (const char* c = row.characters; *c; ++c)
            codes.push_back(static_cast<unsigned char>(*c));
        if (row.code != 0) codes.push_back(row.code);
        for (const int32_t code : codes) {
            const auto own = [&](int32_t v) { return v == self ? code : v; };
            table[code < 256 ? code : 256 + (code >> 8)] = {
                row.scan, {code, own(row.shift), own(row.ctrl), own(row.alt)}};
        }
    }
    return table;
}

// Every code below 65536 with each modifier through key_down: the key-press entry and the
// scan byte of every row and variant, and the entries of the undefined rows.
TEST_F(key_events_test, every_row_and_variant_of_the_translation_table_is_as_published) {
    const std::array<expected_row, 512> table = published_table();
    const char* variant_names[4] = {"normal", "Shift", "Ctrl", "Alt"};
    const int32_t modifier_keys[4] = {0, key_code::shift_left, key_code::ctrl_left,
                                      key_code::alt_left};
    int defined = 0;
    for (int index = 0; index < 512; ++index) {
        if (index == 256) continue; // code 0 is the character 0
        const int32_t code = index < 256 ? index : (index - 256) << 8;
        const expected_row& row = table[index];
        if (row.scan != 0) ++defined;
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(::testing::Message() << "code " << code << " " << variant_names[variant]);
            reset_key_state();
            clear_key_buffers();
            if (modifier_keys[variant] != 0) key_down(modifier_keys[variant]);
            const std::size_t scans_before = scan_code_queue_snapshot().size();
            key_down(code);

            std::vector<key_press> entries;
            if (row.scan == 0) {
                // Undefined: a character as itself with no scan code, a two-byte code alone.
                entries = {code < 256 ? key_press{code, 0} : key_press{0, code >> 8}};
            } else if (const int32_t v = row.values[variant]; v == 0) {
                entries = {};
            } else if (v & 0xFF00) {
                entries = {{0, v >> 8}};
            } else {
                entries = {{v, row.scan}};
            }
            EXPECT_EQ(key_press_entries(), entries);
            const std::vector<uint8_t> scans = scan_code_queue_snapshot();
            if (row.scan == 0 || (code == 13 && variant == 3)) { // Alt+Enter: full screen only
                EXPECT_EQ(scans.size(), scans_before);
            } else {
                ASSERT_EQ(scans.size(), scans_before + 1);
                EXPECT_EQ(scans.back(), row.scan);
            }
        }
    }
    // Letters, character pairs, single characters, two-byte keys.
    EXPECT_EQ(defined, 2 * 26 + 2 * 21 + 5 + 22);
}

// With more than one modifier held, Alt wins over Ctrl and Ctrl over Shift.
TEST_F(key_events_test, alt_wins_over_ctrl_and_ctrl_over_shift) {
    key_down(key_code::shift_left);
    key_down(key_code::ctrl_left);
    key_down(9);
    EXPECT_EQ(key_press_entries(), (std::vector<key_press>{{0, 0x94}}));
    clear_key_buffers();
    key_down(key_code::alt_left);
    key_down('a');
    EXPECT_EQ(key_press_entries(), (std::vector<key_press>{{0, 30}}));
}

TEST_F(key_events_test, each_modifier_and_lock_key_sets_its_shift_state_bits) {
    struct modifier_case {
        int32_t code;
        std::array<int, 3> pressed;  // 0x417, 0x418, 0x496 while held
        std::array<int, 3> released; // after the release
        std::vector<uint8_t> scans;
    };
    const modifier_case cases[] = {
        {key_code::shift_right, {0x01, 0x00, 0x10}, {0x00, 0x00, 0x10}, {54, 182}},
        {key_code::shift_left, {0x02, 0x00, 0x10}, {0x00, 0x00, 0x10}, {42, 170}},
        {key_code::ctrl_right, {0x04, 0x00, 0x11}, {0x00, 0x00, 0x10}, {29, 157}},
        {key_code::ctrl_left, {0x04, 0x01, 0x10}, {0x00, 0x00, 0x10}, {29, 157}},
        {key_code::alt_right, {0x08, 0x00, 0x12}, {0x00, 0x00, 0x10}, {56, 184}},
        {key_code::alt_left, {0x08, 0x02, 0x10}, {0x00, 0x00, 0x10}, {56, 184}},
        {key_code::num_lock, {0x20, 0x00, 0x10}, {0x00, 0x00, 0x10}, {69, 197}},
        {key_code::caps_lock, {0x40, 0x00, 0x10}, {0x00, 0x00, 0x10}, {58, 186}},
        {key_code::scroll_lock_key,
         {0x10, 0x10, 0x10},
         {0x10, 0x00, 0x10},
         {70, 198}}, // Scroll Lock stays on
        // System Request has no scan code; its bit goes with its release all the same.
        {key_code::system_request, {0x00, 0x04, 0x10}, {0x00, 0x00, 0x10}, {}},
    };
    const uint8_t* memory = low_memory();
    auto bytes = [&] { return std::array<int, 3>{memory[0x417], memory[0x418], memory[0x496]}; };
    for (const modifier_case& c : cases) {
        SCOPED_TRACE(c.code);
        reset_key_state();
        key_down(c.code);
        EXPECT_EQ(bytes(), c.pressed);
        key_up(c.code);
        EXPECT_EQ(bytes(), c.released);
        EXPECT_EQ(scan_code_queue_snapshot(), c.scans);
    }
}

TEST_F(key_events_test, the_scan_code_queue_keeps_the_newest_256_bytes) {
    std::vector<uint8_t> appended;
    for (int i = 0; i < 130; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        key_down(letter);
        key_up(letter);
        const uint8_t scan = key_translation(letter).scan;
        appended.push_back(scan);
        appended.push_back(static_cast<uint8_t>(scan + 128));
    }
    const std::vector<uint8_t> queue = scan_code_queue_snapshot();
    ASSERT_EQ(queue.size(), 256u);
    EXPECT_EQ(queue, std::vector<uint8_t>(appended.end() - 256, appended.end()));
}

// The window thread types while the display thread mirrors a lock key that keeps changing;
// the one lock keeps held_keys and the queues whole.
TEST_F(key_events_test, typing_and_lock_mirroring_on_two_threads_lose_nothing) {
    constexpr int rounds = 2000;
    std::thread display([&] {
        for (int i = 0; i < rounds; ++i) {
            keyboard.caps_lock = i % 2 == 0;
            mirror_lock_keys();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        key_down('a');
        key_up('a');
        if (i % 64 == 0) drain_ring(); // keep the ring from overflowing
        const int32_t mark = temp_mark();
        while (!testing::read_key_text().empty()) {
        }
        release_temporaries(mark, 0);
    }
    display.join();
    EXPECT_EQ(held_keys_snapshot(), (std::vector<int32_t>{})); // caps ended off, 'a' released
    EXPECT_EQ(low_memory()[0x417], 0);
}

} // namespace
} // namespace gh
