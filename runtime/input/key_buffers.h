// The key-hit ring and the key-press buffer, and the operations that read them.
// Producers (push_*) run on the window, display or native-watch thread, serialised by the key
// lock of key_events; readers run on the program thread. Neither side blocks the other.
#pragma once
#include <cstdint>

#include "runtime/strings/text_string.h"

namespace gh {

// Records a code (a release as the negated code); a full ring drops its oldest code.
void push_key_event(int32_t code);
// Appends a key press to the buffer in the emulated low memory; a full buffer drops it.
void push_key_press(uint8_t ascii, uint8_t scan);
// Empties both queues (start-up, before the program thread runs).
void clear_key_buffers();
// Program thread: the oldest code, or 0. Neither waits nor looks at the pending error.
int32_t read_key_hit();
// Any thread: the number of codes waiting in the key-hit ring.
int32_t key_hits_waiting();
// Program thread: limit_rate(rate), except that it returns at once when a code is waiting in
// the key-hit ring and as soon as one arrives, so that a loop which reads keys answers a key
// without waiting for its next pass. The passes that come without keys keep limit_rate's grid.
void limit_rate_or_key_hit(double rate);
// Program thread: the oldest key press as a temporary text of 0, 1 or 2 bytes; empty while an
// error is pending. Yields the processor on every call.
text_string* read_key_press();
// Program thread: waits up to ms for a key press to arrive, returning at once when one is
// waiting already and as soon as one is pushed. Loops that wait for a key press call it
// between reads, so they sleep instead of spinning.
void wait_for_key_press(int32_t ms);
// Any thread: whether a key press waits in the buffer.
bool key_press_waiting();
// Any thread: ends every wait_for_key_press now, without a key (shutdown: the waiting program
// then comes to its statement check at once).
void wake_key_press_waiters();
// Program thread: waits the seconds (or, without a duration, for a key only) or until a key-down.
void timed_wait(int32_t seconds, bool has_duration);

// Test seam, null in the program: called with each code once it is in the ring, on the
// producer's thread (inside key_down's key lock), before the press that goes with it is pushed.
// A test holds a push half-way there, to see what a reader does meanwhile. Costs one load.
using key_push_hook = void (*)(int32_t code);
void set_key_push_hook(key_push_hook hook);

} // namespace gh
