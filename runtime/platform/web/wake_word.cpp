#include <emscripten/threading.h>

#include <climits>

#include "runtime/platform/clock.h"
#include "runtime/platform/wake_word.h"

namespace gh::platform {

void wait_for_word_change(const std::atomic<uint32_t>& word, uint32_t seen, int64_t ms) {
    if (word.load(std::memory_order_acquire) != seen) return;
    if (&active_clock() != &system_clock()) {
        sleep_ms(ms);
        return;
    }
    if (ms <= 0) return;
    // Like the Linux futex: the word is compared with `seen` before the wait begins.
    emscripten_futex_wait(const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(&word)), seen,
                          static_cast<double>(ms));
}

void wake_word_waiters(std::atomic<uint32_t>& word) {
    emscripten_futex_wake(reinterpret_cast<uint32_t*>(&word), INT_MAX);
}

} // namespace gh::platform
