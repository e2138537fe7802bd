#include "runtime/input/key_waits.h"

#include <atomic>

namespace gh {

namespace {

// The kind in the low 3 bits, the wait's number above. Written by the program thread, read
// by any thread: one word, so that a reader never pairs a kind with another wait's number.
std::atomic<uint32_t> wait_word{0};
std::atomic<uint32_t> waits_begun{0};

constexpr uint32_t word_of(uint32_t number, key_wait_kind kind) {
    return number << 3 | static_cast<uint32_t>(kind);
}

} // namespace

key_wait current_key_wait() {
    const uint32_t word = wait_word.load();
    return {static_cast<key_wait_kind>(word & 7), word >> 3};
}

key_wait_mark::key_wait_mark(key_wait_kind kind) : number_(waits_begun.fetch_add(1) + 1) {
    wait_word.store(word_of(number_, kind));
}

key_wait_mark::~key_wait_mark() {
    wait_word.store(word_of(number_, key_wait_kind::none));
}

} // namespace gh
