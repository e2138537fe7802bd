// Sequences of key-downs and key-ups as the window's key source (key symbols, modifiers and
// focus changes through the window key feed) and the lock-key mirror deliver them, with the
// program's reads in between. Checked after every step:
// held_keys holds no code twice, the three shift-state bytes say what held_keys says, the
// key-press buffer's head and tail stay on its slots and it grows by at most one entry per
// key-down, and the key-hit ring gives back exactly the codes that were recorded, at most
// the last 8191 of them, oldest first.
#include <X11/keysym.h> // the symbols' values only

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/frontends/window/x_keysyms.h"
#include "runtime/input/key_buffers.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/input/keyboard_state.h"
#include "runtime/input/window_key_feed.h"
#include "runtime/platform/clock.h"
#include "runtime/strings/text_string.h"
#include "tests/fuzz/fuzz_input.h"

using namespace gh;

namespace {

constexpr std::size_t ring_capacity = 8191;

constexpr int32_t code_zero_char = 200013;
constexpr int32_t code_pause = key_code::pause;
constexpr int32_t code_num_lock = key_code::num_lock;
constexpr int32_t code_caps_lock = key_code::caps_lock;
constexpr int32_t code_scroll_lock_key = key_code::scroll_lock_key;
constexpr int32_t code_shift_right = key_code::shift_right, code_shift_left = key_code::shift_left;
constexpr int32_t code_ctrl_right = key_code::ctrl_right, code_ctrl_left = key_code::ctrl_left;
constexpr int32_t code_alt_right = key_code::alt_right, code_alt_left = key_code::alt_left;
constexpr int32_t code_system_request = key_code::system_request;
constexpr int32_t code_break = key_code::break_key;
constexpr int32_t code_scroll_lock_on = 200011;
constexpr int32_t code_insert_mode = 200012;
constexpr int32_t code_insert = 0x5200;

class fuzz_keyboard final : public keyboard_state {
  public:
    bool caps_lock_on() override { return caps; }
    bool num_lock_on() override { return num; }
    bool scroll_lock_on() override { return scroll; }
    bool is_down(physical_key key) override { return (held >> static_cast<unsigned>(key)) & 1u; }
    bool caps = false, num = false, scroll = false;
    unsigned held = 0;
};

class instant_clock final : public platform::clock_source {
  public:
    int64_t elapsed_ms() override { return now_; }
    void sleep_ms(int64_t ms) override { now_ += ms; }
    bool local_ms_since_midnight(uint32_t& ms) override {
        ms = 0;
        return true;
    }

  private:
    int64_t now_ = 0;
};

std::atomic<int> alt_enter_calls{0};
void count_alt_enter() {
    ++alt_enter_calls;
}

bool contains(const std::vector<int32_t>& held, int32_t code) {
    return std::find(held.begin(), held.end(), code) != held.end();
}

// Codes a key-down or key-up can carry: every character, every two-byte code, the modifier,
// lock, Pause and Break codes and the rest of their range.
int32_t some_code(fuzzing::fuzz_input& in) {
    switch (in.byte() % 6) {
    case 0:
    case 1:
        return in.byte();
    case 2:
        return in.value<uint16_t>();
    case 3:
        return static_cast<int32_t>(in.byte() % 8) * 0x100 + 0x4700; // the cursor block
    case 4:
        return code_pause + in.byte() % 2 * (code_num_lock - code_pause) + in.byte() % 20;
    default:
        return 100000 + static_cast<int32_t>(in.value<uint32_t>() % 200100);
    }
}

// Key symbols: the ones the decoding names, any Latin-1 byte, any Unicode or other value.
uint32_t some_keysym(fuzzing::fuzz_input& in) {
    static constexpr uint32_t named[] = {XK_Return,
                                         XK_KP_Enter,
                                         XK_Tab,
                                         XK_ISO_Left_Tab,
                                         XK_BackSpace,
                                         XK_Escape,
                                         XK_Delete,
                                         XK_KP_Delete,
                                         XK_KP_Decimal,
                                         XK_KP_7,
                                         XK_KP_Home,
                                         XK_KP_Begin,
                                         XK_KP_Multiply,
                                         XK_F1,
                                         XK_F10,
                                         XK_F11,
                                         XK_F12,
                                         XK_Left,
                                         XK_Up,
                                         XK_Right,
                                         XK_Down,
                                         XK_Prior,
                                         XK_Next,
                                         XK_Home,
                                         XK_End,
                                         XK_Insert,
                                         XK_KP_Insert,
                                         XK_Shift_L,
                                         XK_Shift_R,
                                         XK_Control_L,
                                         XK_Control_R,
                                         XK_Alt_L,
                                         XK_Alt_R,
                                         XK_Meta_L,
                                         XK_ISO_Level3_Shift,
                                         XK_Pause,
                                         XK_Break,
                                         XK_Num_Lock,
                                         XK_Caps_Lock,
                                         XK_dead_acute,
                                         XK_Cyrillic_ef,
                                         XK_EuroSign,
                                         XK_a,
                                         XK_A,
                                         XK_m,
                                         XK_2,
                                         XK_space,
                                         XK_at,
                                         XK_adiaeresis,
                                         0x10000E9,
                                         0x1000416,
                                         0x1008FE01};
    switch (in.byte() % 3) {
    case 0:
        return named[in.byte() % std::size(named)];
    case 1:
        return in.byte();
    default:
        return in.value<uint32_t>();
    }
}

class runner {
  public:
    explicit runner(fuzzing::fuzz_input& in) : in_(in) {}

    void run() {
        // Start-up: lock toggles and keys held when the program starts; none of it reaches
        // the program.
        const uint8_t start = in_.byte();
        keyboard_.caps = start & 1;
        keyboard_.num = start & 2;
        keyboard_.scroll = start & 4;
        keyboard_.held = in_.byte() & 0x7F;
        init_key_state();
        check();
        GH_FUZZ_CHECK(read_key_hit() == 0);

        while (!in_.empty()) {
            step();
            check();
        }
        // Everything still recorded comes back in order, then nothing.
        drain_ring();
    }

  private:
    // The modifiers as key_down will see them, from held_keys before the call.
    bool ctrl_held(const std::vector<int32_t>& held) {
        return contains(held, code_ctrl_left) || contains(held, code_ctrl_right);
    }
    bool alt_held(const std::vector<int32_t>& held) {
        return contains(held, code_alt_left) || contains(held, code_alt_right);
    }

    void record(int32_t code) {
        if (ring_.size() == ring_capacity) ring_.pop_front(); // a full ring drops its oldest
        ring_.push_back(code);
    }

    // key_down of c, with what it must record.
    void down(int32_t c) {
        const std::vector<int32_t> held = held_keys_snapshot();
        const bool was_paused = shared.paused.load() != 0;
        const int before_presses = presses_waiting();
        const int alt_enters = alt_enter_calls.load();
        shared.key_wake_flag = 0;

        key_down(c);

        if (c == 0) c = code_zero_char;
        bool recorded = false, toggles = false;
        if (c == code_break) {
            GH_FUZZ_CHECK(shared.exit_requested.load() == 1);
            shared.exit_requested = 0;
        } else if (c == code_pause || (c == code_num_lock && ctrl_held(held))) {
            GH_FUZZ_CHECK(shared.paused.load() == 1);
        } else if (was_paused) {
            GH_FUZZ_CHECK(shared.paused.load() == 0); // the key that resumes is consumed
        } else if (c == 13 && alt_held(held)) {
            toggles = true;
        } else {
            recorded = true;
            record(c);
        }
        GH_FUZZ_CHECK(alt_enter_calls.load() == alt_enters + (toggles ? 1 : 0));
        GH_FUZZ_CHECK(shared.key_wake_flag.load() == 1);
        const int after_presses = presses_waiting();
        if (!recorded)
            GH_FUZZ_CHECK(after_presses == before_presses);
        else if (before_presses == 15)
            GH_FUZZ_CHECK(after_presses == 15); // full: the newest is dropped
        else
            GH_FUZZ_CHECK(after_presses == before_presses || after_presses == before_presses + 1);
        GH_FUZZ_CHECK(contains(held_keys_snapshot(), c));
    }

    void up(int32_t c) {
        const int before_presses = presses_waiting();
        key_up(c);
        if (c == 0) c = code_zero_char;
        record(-c);
        GH_FUZZ_CHECK(presses_waiting() == before_presses);
        GH_FUZZ_CHECK(!contains(held_keys_snapshot(), c));
    }

    void step() {
        switch (in_.byte() % 10) {
        case 0:
            down(some_code(in_));
            break;
        case 1:
            up(some_code(in_));
            break;
        case 2: { // a key of the window; a few key codes, so that presses and releases meet
            const uint32_t sym = some_keysym(in_);
            const uint32_t plain = in_.byte() & 1 ? sym : some_keysym(in_);
            const uint8_t bits = in_.byte();
            const key_modifiers modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
            const uint8_t keycode = in_.byte() % 8;
            const bool press = in_.byte() & 1;
            window_key(keycode, platform::decode_key_symbol(sym, plain), modifiers, press);
            break;
        }
        case 3: // the window loses the keyboard: every key is let go, the locks stay
            focus_out();
            break;
        case 4: // the window gets the keyboard back with these modifiers down
            focus_in(in_.byte());
            break;
        case 5: { // the lamps change; the display thread's mirror follows them
            const uint8_t lamps = in_.byte();
            keyboard_.caps = lamps & 1;
            keyboard_.num = lamps & 2;
            keyboard_.scroll = lamps & 4;
            mirror();
            break;
        }
        case 6: { // the program reads codes
            int n = in_.byte() % 40 + 1;
            while (n-- > 0)
                read_one_code();
            break;
        }
        case 7: { // the program reads key presses
            int n = in_.byte() % 20 + 1;
            while (n-- > 0) {
                const int before = presses_waiting();
                const int32_t mark = temp_mark();
                const text_string* s = read_key_press();
                GH_FUZZ_CHECK(s->length >= 0 && s->length <= 2);
                GH_FUZZ_CHECK((s->length == 0) == (before == 0));
                if (s->length == 2) GH_FUZZ_CHECK(s->text[0] == 0);
                release_temporaries(mark, 0);
                GH_FUZZ_CHECK(presses_waiting() == (before > 0 ? before - 1 : 0));
            }
            break;
        }
        case 8: { // a burst of one key, auto-repeated or typed: enough to overflow the ring
            const int32_t code = some_code(in_);
            // Enough for one overflow per input: a slow input would stall the fuzzer.
            const int repeats = std::min<int>(in_.value<uint16_t>() % 9000, burst_budget_);
            burst_budget_ -= repeats;
            const bool with_release = in_.byte() & 1;
            for (int i = 0; i < repeats; ++i) {
                down(code);
                if (with_release) up(code);
            }
            break;
        }
        case 9: // a runtime error pending: read_key_press gives nothing and takes nothing
            shared.pending_error = 5;
            {
                const int before = presses_waiting();
                const int32_t mark = temp_mark();
                GH_FUZZ_CHECK(read_key_press()->length == 0);
                release_temporaries(mark, 0);
                GH_FUZZ_CHECK(presses_waiting() == before);
            }
            shared.pending_error = 0;
            break;
        }
    }

    // A key-down through a callback: what it records follows from the code it maps to.
    // held: held_keys as key_down will find it.
    template <typename Call>
    void expect_down_via(Call call, int32_t code, const std::vector<int32_t>& held) {
        if (code == 0) code = code_zero_char;
        const bool was_paused = shared.paused.load() != 0;
        const int alt_enters = alt_enter_calls.load();
        call();
        const bool consumed = code == code_break || code == code_pause ||
                              (code == code_num_lock && ctrl_held(held)) || was_paused;
        const bool toggles = !consumed && code == 13 && alt_held(held);
        if (!consumed && !toggles) record(code);
        GH_FUZZ_CHECK(alt_enter_calls.load() == alt_enters + (toggles ? 1 : 0));
        GH_FUZZ_CHECK(contains(held_keys_snapshot(), code));
        GH_FUZZ_CHECK(shared.exit_requested.load() == (code == code_break ? 1 : 0));
        shared.exit_requested = 0;
    }

    // The feed's rule: a press gives the key's code, first taking back a different code the
    // same key still holds; a release takes back the press's code, or the key's own code
    // when the window never saw the press and the code is held.
    void window_key(uint8_t keycode, window_key key, key_modifiers modifiers, bool press) {
        const int32_t code = window_key_code(key, modifiers);
        int32_t& pressed = pressed_[keycode];
        auto call = [&] { feed_.key_event(keycode, key, modifiers, press); };
        if (press) {
            std::vector<int32_t> held = held_keys_snapshot();
            if (pressed != 0 && pressed != code) {
                record(-pressed);
                if (const auto it = std::find(held.begin(), held.end(), pressed); it != held.end())
                    held.erase(it);
                pressed = 0;
            }
            if (code == 0) {
                call();
                GH_FUZZ_CHECK(held_keys_snapshot() == held);
                return;
            }
            pressed = code;
            expect_down_via(call, code, held);
        } else {
            const int32_t released =
                pressed != 0 ? pressed
                             : (code != 0 && contains(held_keys_snapshot(), code) ? code : 0);
            pressed = 0;
            const std::size_t before = held_keys_snapshot().size();
            call();
            if (released != 0) {
                record(-released);
                GH_FUZZ_CHECK(!contains(held_keys_snapshot(), released));
            } else {
                GH_FUZZ_CHECK(held_keys_snapshot().size() == before);
            }
        }
    }

    void focus_out() {
        for (const int32_t code : held_keys_snapshot())
            if (code != code_num_lock && code != code_caps_lock && code != code_scroll_lock_on &&
                code != code_insert_mode)
                record(-code);
        feed_.focus_lost();
        std::fill(std::begin(pressed_), std::end(pressed_), 0);
        for (const int32_t code : held_keys_snapshot())
            GH_FUZZ_CHECK(code == code_num_lock || code == code_caps_lock ||
                          code == code_scroll_lock_on || code == code_insert_mode);
    }

    void focus_in(uint8_t bits) {
        constexpr int32_t order[] = {code_shift_left, code_shift_right, code_ctrl_left,
                                     code_ctrl_right, code_alt_left,    code_alt_right};
        std::vector<int32_t> held = held_keys_snapshot();
        bool paused = shared.paused.load() != 0;
        for (int i = 0; i < 6; ++i) {
            const bool down = (bits >> i) & 1;
            if (down == contains(held, order[i])) continue;
            if (!down) {
                record(-order[i]);
                held.erase(std::find(held.begin(), held.end(), order[i]));
            } else {
                if (paused)
                    paused = false; // the key that resumes is consumed
                else
                    record(order[i]);
                held.push_back(order[i]);
            }
        }
        feed_.focus_gained({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                            (bits & 16) != 0, (bits & 32) != 0});
        GH_FUZZ_CHECK(held_keys_snapshot() == held);
        GH_FUZZ_CHECK((shared.paused.load() != 0) == paused);
    }

    void mirror() {
        const std::vector<int32_t> held = held_keys_snapshot();
        bool paused = shared.paused.load() != 0;
        mirror_lock_keys();
        // Caps Lock, then Num Lock: a change becomes a key-down or key-up of the lock code.
        const bool ctrl = ctrl_held(held);
        for (const auto& [on, code] :
             {std::pair{keyboard_.caps, code_caps_lock}, std::pair{keyboard_.num, code_num_lock}}) {
            if (on == contains(held, code)) continue;
            if (!on) {
                record(-code);
            } else if (code == code_num_lock && ctrl) {
                paused = true;
            } else if (paused) {
                paused = false;
            } else {
                record(code);
            }
        }
        const std::vector<int32_t> now = held_keys_snapshot();
        GH_FUZZ_CHECK(contains(now, code_caps_lock) == keyboard_.caps);
        GH_FUZZ_CHECK(contains(now, code_num_lock) == keyboard_.num);
        GH_FUZZ_CHECK(contains(now, code_scroll_lock_on) == keyboard_.scroll);
    }

    void read_one_code() {
        const int32_t code = read_key_hit();
        if (ring_.empty()) {
            GH_FUZZ_CHECK(code == 0);
            return;
        }
        GH_FUZZ_CHECK(code == ring_.front());
        ring_.pop_front();
    }

    void drain_ring() {
        while (!ring_.empty())
            read_one_code();
        GH_FUZZ_CHECK(read_key_hit() == 0);
    }

    static int presses_waiting() {
        const uint8_t* memory = low_memory();
        const int head = memory[lm_key_head];
        const int tail = memory[lm_key_tail];
        return ((tail - head) / 2 + 16) % 16;
    }

    void check() {
        const std::vector<int32_t> held = held_keys_snapshot();
        for (std::size_t i = 0; i < held.size(); ++i)
            GH_FUZZ_CHECK(std::find(held.begin() + static_cast<long>(i) + 1, held.end(), held[i]) ==
                          held.end());

        const uint8_t* memory = low_memory();
        auto bit = [](bool on, int n) { return static_cast<uint8_t>(on ? 1u << n : 0u); };
        const uint8_t want_0 =
            bit(contains(held, code_shift_right), 0) | bit(contains(held, code_shift_left), 1) |
            bit(ctrl_held(held), 2) | bit(alt_held(held), 3) |
            bit(contains(held, code_scroll_lock_on), 4) | bit(contains(held, code_num_lock), 5) |
            bit(contains(held, code_caps_lock), 6) | bit(contains(held, code_insert_mode), 7);
        const uint8_t want_1 =
            bit(contains(held, code_ctrl_left), 0) | bit(contains(held, code_alt_left), 1) |
            bit(contains(held, code_system_request), 2) | bit(contains(held, code_pause), 3) |
            bit(contains(held, code_scroll_lock_key), 4) | bit(contains(held, code_insert), 7);
        const uint8_t want_2 =
            bit(contains(held, code_ctrl_right), 0) | bit(contains(held, code_alt_right), 1) | 16;
        GH_FUZZ_CHECK(memory[lm_shift_state_0] == want_0);
        GH_FUZZ_CHECK(memory[lm_shift_state_1] == want_1);
        GH_FUZZ_CHECK(memory[lm_shift_state_2] == want_2);

        // The key-press buffer: head and tail on slots 30, 32, ..., 60, the high bytes 0.
        for (const std::size_t offset : {lm_key_head, lm_key_tail}) {
            const uint8_t v = memory[offset];
            GH_FUZZ_CHECK(v >= 30 && v <= 60 && v % 2 == 0);
            GH_FUZZ_CHECK(memory[offset + 1] == 0);
        }
    }

    fuzzing::fuzz_input& in_;
    std::deque<int32_t> ring_; // what the key-hit ring must give back
    int burst_budget_ = 10000;
    window_key_feed feed_;
    int32_t pressed_[256] = {}; // the code each key's press gave, as the feed keeps it
    fuzz_keyboard& keyboard_ = keyboard();

  public:
    static fuzz_keyboard& keyboard() {
        static fuzz_keyboard k;
        return k;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static instant_clock clock;
    static const bool ready = [] {
        platform::set_active_clock(&clock);
        set_active_keyboard_state(&runner::keyboard());
        set_alt_enter_handler(count_alt_enter);
        clear_low_memory();
        return true;
    }();
    (void)ready;

    reset_control_words();
    // The keyboard's part of the emulated low memory (the BIOS data area), afresh each time.
    std::memset(low_memory() + 0x400, 0, 0x100);
    init_string_storage(4096);
    reset_key_state();

    fuzzing::fuzz_input in(data, size);
    runner(in).run();
    return 0;
}
