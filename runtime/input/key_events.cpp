/*
 * Turns key codes from the window's key source into the runtime's keyboard state: a list of held
 * keys, a 256-byte ring of scan codes (press as the code, release as code + 128), entries in the
 * key-press buffer chosen through the translation table, and three shift-state bytes in low
 * memory. key_down and key_up take the one mutex, update held_keys first, then either handle
 * Break, Pause or Alt+Enter or translate the key, and always rewrite the shift-state bytes before
 * unlocking. The Alt+Enter handler is called only after the lock is released. init_key_state and
 * mirror_lock_keys read the platform keyboard before locking, then replay modifier and lock keys
 * through the same locked key-down and key-up paths.
 */
#include "runtime/input/key_events.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <utility>

#include "runtime/core/atomic_view.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/key_buffers.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_translation.h"
#include "runtime/input/keyboard_state.h"

namespace gh {

namespace {

// Scan codes of the modifier and lock keys; 0 for codes that have none.
uint8_t modifier_scan(int32_t code) {
    // Both Ctrl keys share one scan code, and so do both Alt keys; the two Shift keys differ. A
    // result of 0 is what lets key_down_locked skip codes that have no scan code.
    switch (code) {
    case key_code::shift_left:
        return scan_code::shift_left;
    case key_code::shift_right:
        return scan_code::shift_right;
    case key_code::ctrl_left:
    case key_code::ctrl_right:
        return scan_code::ctrl;
    case key_code::alt_left:
    case key_code::alt_right:
        return scan_code::alt;
    case key_code::num_lock:
        return scan_code::num_lock;
    case key_code::caps_lock:
        return scan_code::caps_lock;
    case key_code::scroll_lock_key:
        return scan_code::scroll_lock;
    default:
        return 0;
    }
}

// Everything below is guarded by `lock`, except the handler, which is called outside it.
struct key_state {
    std::mutex lock;
    // Besides real keys, this also holds the toggled states scroll_lock_on and insert_mode, which
    // toggle_held adds and removes without any key event.
    std::vector<int32_t> held_keys; // no duplicates, in order of arrival
    // Indexes are always masked with & 255, so the ring wraps without a modulo; scan_count stays
    // between 0 and 256.
    uint8_t scan_queue[256] = {};   // ring of press and release scan codes
    int scan_start = 0;
    int scan_count = 0;
    // Atomic, so set_alt_enter_handler needs no lock and run_key_down can read it after unlocking.
    std::atomic<void (*)()> alt_enter{nullptr};
};

key_state keys;

bool held(int32_t code) {
    return std::find(keys.held_keys.begin(), keys.held_keys.end(), code) != keys.held_keys.end();
}
void add_held(int32_t code) {
    if (!held(code)) keys.held_keys.push_back(code);
}
void remove_held(int32_t code) {
    auto it = std::find(keys.held_keys.begin(), keys.held_keys.end(), code);
    if (it != keys.held_keys.end()) keys.held_keys.erase(it);
}
void toggle_held(int32_t code) {
    if (held(code))
        remove_held(code);
    else
        add_held(code);
}

bool shift_held() {
    return held(key_code::shift_right) || held(key_code::shift_left);
}
bool ctrl_held() {
    return held(key_code::ctrl_right) || held(key_code::ctrl_left);
}
bool alt_held() {
    return held(key_code::alt_right) || held(key_code::alt_left);
}

// A press repeated while held finds its own byte at the tail and adds nothing. A release (code +
// 128) in between keeps two presses of the same key apart.
void append_scan(uint8_t byte) {
    if (keys.scan_count > 0 &&
        keys.scan_queue[(keys.scan_start + keys.scan_count - 1) & 255] == byte)
        return; // auto-repeat adds nothing
    // When the ring is full, the oldest byte is dropped. With start 10 and count 256, start
    // becomes 11 and count 255; the write then goes to (11 + 255) & 255 = 10, the slot just freed.
    if (keys.scan_count == 256) {
        keys.scan_start = (keys.scan_start + 1) & 255;
        --keys.scan_count;
    }
    keys.scan_queue[(keys.scan_start + keys.scan_count) & 255] = byte;
    ++keys.scan_count;
}

void write_low_byte(std::size_t offset, uint8_t value) {
    atomic_view<uint8_t>(low_memory()[offset]).store(value, std::memory_order_relaxed);
}

// Builds each byte by OR-ing single bits. Bit 4 of the third byte is always set, whatever is held.
void update_shift_state_locked() {
    auto bit = [](bool on, int n) { return static_cast<uint8_t>(on ? 1u << n : 0u); };
    write_low_byte(lm_shift_state_0,
                   bit(held(key_code::shift_right), 0) | bit(held(key_code::shift_left), 1) |
                       bit(ctrl_held(), 2) | bit(alt_held(), 3) |
                       bit(held(key_code::scroll_lock_on), 4) | bit(held(key_code::num_lock), 5) |
                       bit(held(key_code::caps_lock), 6) | bit(held(key_code::insert_mode), 7));
    write_low_byte(lm_shift_state_1,
                   bit(held(key_code::ctrl_left), 0) | bit(held(key_code::alt_left), 1) |
                       bit(held(key_code::system_request), 2) | bit(held(key_code::pause), 3) |
                       bit(held(key_code::scroll_lock_key), 4) | bit(held(key_code::insert), 7));
    write_low_byte(lm_shift_state_2, bit(held(key_code::ctrl_right), 0) |
                                         bit(held(key_code::alt_right), 1) | bit(true, 4));
}

// Appends the key-press entry of a row's value for the current modifiers.
void push_translated(const key_translation_row& row) {
    // A later test overrides an earlier one: Alt wins over Ctrl, Ctrl over Shift.
    uint16_t value = row.normal;
    if (shift_held()) value = row.shift;
    if (ctrl_held()) value = row.ctrl;
    if (alt_held()) value = row.alt;
    // A value of 0 in the chosen column means this modifier combination makes no key press. For
    // example, Ctrl+1 has none in its ctrl column.
    if (value == 0) return;
    // For 'a' with no modifier, value 0x61 has no high bits, so the entry is (0x61, scan of A). A
    // value with a high byte set is stored as (0, high byte).
    if (value & 0xFF00)
        push_key_press(0, static_cast<uint8_t>(value >> 8));
    else
        push_key_press(static_cast<uint8_t>(value), row.scan);
}

// Returns true when Alt+Enter asks for the full-screen toggle (done outside the lock).
bool key_down_locked(int32_t c) {
    bool toggle_full_screen = false;
    // Code 0 is stored as zero_char, because key_up pushes -c as the release event, and -0 could
    // not be told from a press.
    if (c == 0) c = key_code::zero_char;
    // This is read before add_held, so an auto-repeat of Insert or Scroll Lock sees the key as
    // already held and does not toggle again.
    const bool was_held = (c == key_code::insert || c == key_code::scroll_lock_key) && held(c);
    add_held(c);
    // Order matters. Break is acted on first, then Pause or Ctrl+Num Lock. Any other key while
    // paused only resumes. Alt+Enter is tested only outside a pause.
    if (c == key_code::break_key) {
        shared.exit_requested = 1;
    } else if (c == key_code::pause || (c == key_code::num_lock && ctrl_held())) {
        shared.paused = 1;
        shared.event_pending = 1;
    } else if (shared.paused.load()) {
        shared.paused = 0; // the key that resumes is consumed
    } else if (c == key_code::enter && alt_held()) {
        toggle_full_screen = true;
    } else {
        push_key_event(c);
        // This undoes the zero_char mapping, so the table row of character 0 is used.
        const int32_t k = c == key_code::zero_char ? 0 : c;
        if (k < 256) {
            const key_translation_row& row = key_translation(k);
            // A character row that no source row filled is all zero, so the key is passed on as
            // (character, 0).
            if (row.scan == 0) {
                push_key_press(static_cast<uint8_t>(k), 0);
            } else {
                append_scan(row.scan);
                push_translated(row);
            }
        } else if (k < 65536) {
            const key_translation_row& row = key_translation(k);
            if (row.normal == 0) {
                push_key_press(0, static_cast<uint8_t>(k >> 8));
            } else {
                append_scan(row.scan);
                // Insert mode flips only on a fresh, unmodified Insert press.
                if (k == key_code::insert && !was_held && !shift_held() && !ctrl_held() &&
                    !alt_held())
                    toggle_held(key_code::insert_mode);
                push_translated(row);
            }
        } else {
            if (const uint8_t scan = modifier_scan(k)) append_scan(scan);
            if (k == key_code::scroll_lock_key && !was_held && !ctrl_held())
                toggle_held(key_code::scroll_lock_on);
        }
    }
    // held_keys changed on every path, and the shift-state bytes must say so: Pause, a key
    // swallowed by the end of a pause and Break would otherwise leave them stale.
    update_shift_state_locked();
    // This is set on every key-down path, including a key swallowed by a pause.
    shared.key_wake_flag = 1;
    return toggle_full_screen;
}

// A key-up makes no key-press entry and ignores the pause state. It still removes the key and
// records the release.
void key_up_locked(int32_t c) {
    if (c == 0) c = key_code::zero_char;
    remove_held(c);
    push_key_event(-c);
    if (c < 256) {
        const key_translation_row& row = key_translation(c);
        if (row.scan != 0) append_scan(static_cast<uint8_t>(row.scan + 128));
    } else if (c < 65536) {
        const key_translation_row& row = key_translation(c);
        if (row.normal != 0) append_scan(static_cast<uint8_t>(row.scan + 128));
    } else if (c >= key_code::num_lock && c <= key_code::alt_left) {
        append_scan(static_cast<uint8_t>(modifier_scan(c) + 128));
    }
    update_shift_state_locked(); // Pause and System Request have bits too
}

// The unlock comes before the handler, so a handler that calls back into these functions cannot
// deadlock on the non-recursive mutex.
void run_key_down(int32_t code, std::unique_lock<std::mutex>& lock) {
    const bool toggle = key_down_locked(code);
    lock.unlock();
    if (toggle) {
        if (void (*handler)() = keys.alt_enter.load()) handler();
    }
}

} // namespace

void key_down(int32_t code) {
    // A unique_lock rather than a lock_guard, because run_key_down must release the lock early.
    std::unique_lock lock(keys.lock);
    run_key_down(code, lock);
}

void key_up(int32_t code) {
    std::lock_guard lock(keys.lock);
    key_up_locked(code);
}

int32_t is_key_held(int32_t code) {
    std::lock_guard lock(keys.lock);
    return held(code) ? 1 : 0;
}

void update_shift_state() {
    std::lock_guard lock(keys.lock);
    update_shift_state_locked();
}

void release_held_keys() {
    std::lock_guard lock(keys.lock);
    // A copy: each release changes the list. Lock states and insert mode are not keys.
    const std::vector<int32_t> held_now = keys.held_keys;
    for (const int32_t code : held_now)
        if (code != key_code::num_lock && code != key_code::caps_lock &&
            code != key_code::scroll_lock_on && code != key_code::insert_mode)
            key_up_locked(code);
}

// The empty body is intended: taking the mutex blocks until any key_down or key_up in progress has
// finished.
void settle_key_pushes() {
    std::lock_guard lock(keys.lock);
}

void mirror_lock_keys() {
    // The platform is asked outside the lock: it may be a round trip to the X server.
    keyboard_state& keyboard = active_keyboard_state();
    const bool scroll = keyboard.scroll_lock_on();
    const bool caps = keyboard.caps_lock_on();
    const bool num = keyboard.num_lock_on();
    std::lock_guard lock(keys.lock);
    // Scroll Lock's lit state is flipped directly, with no key event or scan code, since it is not
    // a key.
    if (scroll != held(key_code::scroll_lock_on)) {
        toggle_held(key_code::scroll_lock_on);
        update_shift_state_locked();
    }
    for (const auto& [on, code] :
         {std::pair{caps, key_code::caps_lock}, std::pair{num, key_code::num_lock}}) {
        if (on == held(code)) continue;
        // Caps and Num Lock go through the full key paths, so a mismatch produces the same events
        // and scan codes as a real press or release.
        if (held(code))
            key_up_locked(code);
        else
            key_down_locked(code); // a lock key never asks for the full-screen toggle
        update_shift_state_locked();
    }
}

void init_key_state() {
    keyboard_state& keyboard = active_keyboard_state();
    const bool scroll = keyboard.scroll_lock_on();
    const bool caps = keyboard.caps_lock_on();
    const bool num = keyboard.num_lock_on();
    constexpr std::pair<physical_key, int32_t> start_keys[] = {
        {physical_key::scroll_lock, key_code::scroll_lock_key},
        {physical_key::shift_left, key_code::shift_left},
        {physical_key::shift_right, key_code::shift_right},
        {physical_key::ctrl_left, key_code::ctrl_left},
        {physical_key::ctrl_right, key_code::ctrl_right},
        {physical_key::alt_left, key_code::alt_left},
        {physical_key::alt_right, key_code::alt_right},
    };
    // The physical keys are read into this array before locking, for the same reason the lock
    // lamps are.
    bool down[std::size(start_keys)];
    for (std::size_t i = 0; i < std::size(start_keys); ++i)
        down[i] = keyboard.is_down(start_keys[i].first);

    std::lock_guard lock(keys.lock);
    if (scroll) add_held(key_code::scroll_lock_on);
    for (std::size_t i = 0; i < std::size(start_keys); ++i)
        if (down[i]) key_down_locked(start_keys[i].second);
    if (caps) key_down_locked(key_code::caps_lock);
    if (num) key_down_locked(key_code::num_lock);
    update_shift_state_locked();
    clear_key_buffers(); // none of this reaches the program
}

void set_alt_enter_handler(void (*handler)()) {
    keys.alt_enter = handler;
}

void reset_key_state() {
    std::lock_guard lock(keys.lock);
    keys.held_keys.clear(); // keeps its storage
    keys.scan_start = 0;
    keys.scan_count = 0;
}

std::vector<int32_t> held_keys_snapshot() {
    std::lock_guard lock(keys.lock);
    return keys.held_keys;
}

// Copies from scan_start onward, so the oldest byte comes first even after the ring has wrapped.
std::vector<uint8_t> scan_code_queue_snapshot() {
    std::lock_guard lock(keys.lock);
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(keys.scan_count));
    for (int i = 0; i < keys.scan_count; ++i)
        out.push_back(keys.scan_queue[(keys.scan_start + i) & 255]);
    return out;
}

} // namespace gh
