// From the window's keyboard events to key codes and keyboard state.
// key_down, key_up, mirror_lock_keys and held_keys are serialised by one lock: the window
// thread and the display thread both produce key events (and the native key watch's thread
// produces Pause and Break).
#pragma once
#include <cstdint>
#include <vector>

namespace gh {

// freeglut callbacks (window thread).
void keyboard_callback(unsigned char ch, int x, int y);
void keyboard_up_callback(unsigned char ch, int x, int y);
void special_callback(int key, int x, int y);
void special_up_callback(int key, int x, int y);

// The callbacks' work with freeglut's modifier state (GLUT_ACTIVE_* bits) passed in, since
// glutGetModifiers answers only inside a callback. Only the Ctrl bit is used: freeglut counts
// Caps Lock as Shift, so Shift comes from the held Shift keys instead.
void character_key_event(unsigned char ch, int glut_modifiers, bool down);
void special_key_event(int key, bool down);
// The native key watch's report of Pause or Break (any thread).
void native_key_event(int32_t code, bool down);

void key_down(int32_t code);
void key_up(int32_t code);
int32_t is_key_held(int32_t code);
void update_shift_state();
void init_key_state();   // start-up, before the program thread starts
void mirror_lock_keys(); // display thread, every other pass

// What Alt+Enter calls (start-up wires the presenter's toggle_full_screen; tests count).
// It runs on the thread of the key-down, outside the key lock.
void set_alt_enter_handler(void (*handler)());

// Empties held_keys and the scan-code queue (fresh tests).
void reset_key_state();

// Copies for tests and diagnostics: held_keys in order, the scan-code queue oldest first.
std::vector<int32_t> held_keys_snapshot();
std::vector<uint8_t> scan_code_queue_snapshot();

} // namespace gh
