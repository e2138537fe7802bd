#include "runtime/platform/wake_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "runtime/platform/clock.h"

namespace gh::platform {

// The futex works on the word's own 32 bits.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
static_assert(std::atomic<uint32_t>::is_always_lock_free);

void wait_for_word_change(const std::atomic<uint32_t>& word, uint32_t seen, int64_t ms) {
    if (word.load(std::memory_order_acquire) != seen) return;
    if (&active_clock() != &system_clock()) {
        sleep_ms(ms);
        return;
    }
    if (ms <= 0) return;
    timespec timeout{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // The kernel compares the word with `seen` before sleeping, so a change made after the load
    // above is never slept through. Early returns (signals, spurious wake-ups) are harmless: the
    // callers look again.
    syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &timeout,
            nullptr, 0);
}

void wake_word_waiters(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

} // namespace gh::platform
