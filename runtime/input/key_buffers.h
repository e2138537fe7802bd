// The key-hit ring and the key-press buffer, and the operations that read them.
#pragma once
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

void push_key_event(int32_t code);
void push_key_press(uint8_t ascii, uint8_t scan);
void clear_key_buffers();
int32_t read_key_hit();
text_string* read_key_press();
void timed_wait(int32_t seconds, bool has_duration);

} // namespace gh
