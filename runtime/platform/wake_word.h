// Sleeping until a word changes: a waiter that is woken the moment another thread changes the
// word, and otherwise sleeps its time out. Used where a thread would poll for something another
// thread delivers (a key press), so that the wait costs no processor time and no latency.
#pragma once
#include <atomic>
#include <cstdint>

namespace gh::platform {

// Returns when the word no longer holds `seen` (at once if it already differs), when a waker
// has been called after a change, or after ms milliseconds. On a test clock it sleeps the test
// clock instead, so tests keep their clock's time.
void wait_for_word_change(const std::atomic<uint32_t>& word, uint32_t seen, int64_t ms);

// Wakes every thread waiting on the word; call it after changing the word. Never blocks.
void wake_word_waiters(std::atomic<uint32_t>& word);

} // namespace gh::platform
