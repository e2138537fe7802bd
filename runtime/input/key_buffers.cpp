#include "runtime/input/key_buffers.h"

#include <atomic>

#include "runtime/core/atomic_view.h"
#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_events.h"
#include "runtime/input/key_waits.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/wake_word.h"

namespace gh {

namespace {

constexpr uint32_t ring_size = 8192;
constexpr uint32_t ring_mask = ring_size - 1;

// Producers (window, display or native-watch thread) are serialised by the key lock; the
// program thread reads. Entries are atomics because on overflow the producer may rewrite a
// slot that a reader is copying; the reader then sees its compare-and-swap fail and retries.
struct key_event_ring {
    std::atomic<int32_t> entries[ring_size];
    std::atomic<uint32_t> write_index{0}; // written by the producer only
    std::atomic<uint32_t> read_index{0};  // the reader, and the producer's overflow step
};

key_event_ring ring;

// Counts the codes pushed into the ring; a reader waiting for a code sleeps on it.
std::atomic<uint32_t> key_hit_arrivals{0};

// Counts the presses pushed; a reader waiting for a press sleeps on it (producers change it,
// and shutdown, to end the wait; the program thread only reads it).
std::atomic<uint32_t> key_press_arrivals{0};

// Set by a test only, before its producer runs.
std::atomic<key_push_hook> push_hook{nullptr};

// The key-press buffer lives in the emulated low memory, as the PC BIOS keeps it. Its head
// byte is written by the reader only and its tail byte by the producer only.
constexpr uint8_t first_slot = 30; // offsets relative to 0x400
constexpr uint8_t past_slots = 62;

atomic_view<uint8_t> head_byte() {
    return atomic_view<uint8_t>(low_memory()[lm_key_head]);
}
atomic_view<uint8_t> tail_byte() {
    return atomic_view<uint8_t>(low_memory()[lm_key_tail]);
}

uint8_t advance_slot(uint8_t offset) {
    offset = static_cast<uint8_t>(offset + 2);
    return offset == past_slots ? first_slot : offset;
}

// Head and tail are bytes in memory that anything may clear; a value that is no slot is
// treated as an unusable buffer rather than followed out of its bounds.
bool is_slot(uint8_t offset) {
    return offset >= first_slot && offset < past_slots && offset % 2 == 0;
}

} // namespace

void push_key_event(int32_t code) {
    const uint32_t write = ring.write_index.load(std::memory_order_relaxed);
    const uint32_t next = (write + 1) & ring_mask;
    uint32_t read = ring.read_index.load(std::memory_order_acquire);
    if (next == read) {
        // Full: drop the oldest code. If the reader took one meanwhile the swap fails, and there
        // is room anyway.
        ring.read_index.compare_exchange_strong(read, (read + 1) & ring_mask,
                                                std::memory_order_acq_rel);
    }
    ring.entries[write].store(code, std::memory_order_relaxed);
    ring.write_index.store(next, std::memory_order_release);
    key_hit_arrivals.fetch_add(1, std::memory_order_release);
    platform::wake_word_waiters(key_hit_arrivals);
    if (const key_push_hook hook = push_hook.load(std::memory_order_relaxed)) hook(code);
}

void push_key_press(uint8_t ascii, uint8_t scan) {
    const uint8_t tail = tail_byte().load(std::memory_order_relaxed);
    const uint8_t head = head_byte().load(std::memory_order_acquire);
    if (!is_slot(tail) || !is_slot(head)) return;
    const uint8_t next = advance_slot(tail);
    if (next == head) return; // full: the newest key press is lost
    uint8_t* memory = low_memory();
    memory[0x400 + tail] = ascii;
    memory[0x401 + tail] = scan;
    tail_byte().store(next, std::memory_order_release); // publish after the slot is written
    key_press_arrivals.fetch_add(1, std::memory_order_release);
    platform::wake_word_waiters(key_press_arrivals);
}

void set_key_push_hook(key_push_hook hook) {
    push_hook.store(hook);
}

void clear_key_buffers() {
    ring.read_index.store(ring.write_index.load());
    head_byte().store(first_slot);
    tail_byte().store(first_slot);
    atomic_view<uint8_t>(low_memory()[lm_key_head + 1]).store(0);
    atomic_view<uint8_t>(low_memory()[lm_key_tail + 1]).store(0);
}

int32_t read_key_hit() {
    for (;;) {
        uint32_t read = ring.read_index.load(std::memory_order_acquire);
        if (read == ring.write_index.load(std::memory_order_acquire)) return 0;
        const int32_t code = ring.entries[read].load(std::memory_order_relaxed);
        // Fails only when an overflow dropped this very code while it was being copied.
        if (ring.read_index.compare_exchange_strong(read, (read + 1) & ring_mask,
                                                    std::memory_order_acq_rel))
            return code;
    }
}

int32_t key_hits_waiting() {
    const uint32_t write = ring.write_index.load(std::memory_order_acquire);
    return static_cast<int32_t>((write - ring.read_index.load(std::memory_order_acquire)) &
                                ring_mask);
}

void limit_rate_or_key_hit(double rate) {
    // The arrivals are read before the ring is looked at: a code pushed in between changes them,
    // and the wait then ends at once instead of sleeping past it.
    const uint32_t seen = key_hit_arrivals.load(std::memory_order_acquire);
    if (key_hits_waiting() != 0) return;
    const key_wait_mark waiting(key_wait_kind::key_hit);
    limit_rate_or_wake(rate, key_hit_arrivals, seen);
}

text_string* read_key_press() {
    if (error_pending()) return new_string(0, true);
    platform::yield_processor(); // callers poll this in tight loops
    // A key whose code was read (the command's Enter) has its press here too, so dropping the
    // presses waiting drops it: the press must not answer the next "any key" by itself.
    settle_key_pushes();
    text_string* s = new_string(2, true);
    const uint8_t head = head_byte().load(std::memory_order_relaxed);
    const uint8_t tail = tail_byte().load(std::memory_order_acquire);
    if (head == tail || !is_slot(head)) {
        s->length = 0;
        return s;
    }
    const uint8_t* memory = low_memory();
    const uint8_t ascii = memory[0x400 + head];
    const uint8_t scan = memory[0x401 + head];
    s->text[0] = ascii;
    s->text[1] = scan;
    // A character is one byte; an extended key is 0 and its scan code; the entry (0, 0) is the
    // character 0.
    s->length = (ascii != 0 || scan == 0) ? 1 : 2;
    head_byte().store(advance_slot(head), std::memory_order_release); // after the copy
    return s;
}

void wait_for_key_press(int32_t ms) {
    const uint32_t seen = key_press_arrivals.load(std::memory_order_acquire);
    if (key_press_waiting()) return;
    const key_wait_mark waiting(key_wait_kind::key_press);
    platform::wait_for_word_change(key_press_arrivals, seen, ms);
}

bool key_press_waiting() {
    return head_byte().load(std::memory_order_acquire) !=
           tail_byte().load(std::memory_order_acquire);
}

void wake_key_press_waiters() {
    key_press_arrivals.fetch_add(1, std::memory_order_release);
    platform::wake_word_waiters(key_press_arrivals);
}

void timed_wait(int32_t seconds, bool has_duration) {
    if (error_pending()) return;
    // A key-down whose code was read (the command's Enter) sets the flag as it ends: let it
    // end first, or it would end this wait by itself.
    settle_key_pushes();
    shared.key_wake_flag = 0;
    double start = 0;
    if (has_duration) start = static_cast<double>(millisecond_clock());
    const double wait_ms = has_duration ? seconds * 1000.0 : 0;
    // Without a time, or with one of 0 or less, only a key ends the wait.
    const key_wait_mark waiting(wait_ms <= 0 ? key_wait_kind::key_down : key_wait_kind::pause);
    for (;;) {
        statement_check(0);
        if (shared.key_wake_flag.load()) return;
        if (shared.stop_threads.load()) return;
        if (wait_ms <= 0) {
            platform::sleep_ms(9);
            continue;
        }
        const double now = static_cast<double>(millisecond_clock());
        if (start > now) return;
        const double elapsed = now - start;
        if (elapsed >= wait_ms) return;
        int64_t rest = static_cast<int64_t>(wait_ms - elapsed);
        if (rest == 0) rest = 1;
        if (rest <= 9) {
            platform::sleep_ms(rest);
            return;
        }
        platform::sleep_ms(9);
    }
}

} // namespace gh
