// From the window's keyboard events to key codes and keyboard state.
// key_down, key_up, mirror_lock_keys and held_keys are serialised by one lock: the window
// thread and the display thread both produce key events.
#pragma once
#include <cstdint>

namespace gh {

// freeglut callbacks (window thread).
void keyboard_callback(unsigned char ch, int x, int y);
void keyboard_up_callback(unsigned char ch, int x, int y);
void special_callback(int key, int x, int y);
void special_up_callback(int key, int x, int y);

void key_down(int32_t code);
void key_up(int32_t code);
int32_t is_key_held(int32_t code);
void update_shift_state();
void init_key_state();     // start-up, before the program thread starts
void mirror_lock_keys();   // display thread, every other pass

// What Alt+Enter calls (start-up wires the presenter's toggle_full_screen; tests count).
void set_alt_enter_handler(void (*handler)());

// Empties held_keys and the scan-code queue (fresh tests).
void reset_key_state();

} // namespace gh
