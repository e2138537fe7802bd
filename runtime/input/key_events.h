// Key codes to keyboard state: the held keys, the keys the runtime handles itself, the key
// buffers. key_down, key_up, mirror_lock_keys and held_keys are serialised by one lock: the
// window's key source thread and the display thread both produce key events.
#pragma once
#include <cstdint>
#include <vector>

namespace gh {

void key_down(int32_t code);
void key_up(int32_t code);
int32_t is_key_held(int32_t code);
void update_shift_state();
void init_key_state();   // start-up, before the program thread starts
void mirror_lock_keys(); // display thread, every other pass
// Releases every key held (not the lock states or insert mode): the window lost the keyboard,
// and the releases of these keys will go to another window.
void release_held_keys();
// Returns once no key is half pushed: a key goes into the code ring and then into the press
// buffer under one lock, so a press whose code was read before this call is in the buffer now.
void settle_key_pushes();

// What Alt+Enter calls (start-up wires a request that the window thread carries out; tests
// count). It runs on the thread of the key-down, outside the key lock.
void set_alt_enter_handler(void (*handler)());

// Empties held_keys and the scan-code queue (fresh tests).
void reset_key_state();

// Copies for tests and diagnostics: held_keys in order, the scan-code queue oldest first.
std::vector<int32_t> held_keys_snapshot();
std::vector<uint8_t> scan_code_queue_snapshot();

} // namespace gh
