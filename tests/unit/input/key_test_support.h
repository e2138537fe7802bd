// A fresh keyboard runtime for each test, and readers that show the queues' contents.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_buffers.h"
#include "runtime/input/key_events.h"
#include "runtime/strings/text_string.h"
#include "tests/support/fake_keyboard_state.h"

namespace gh::testing {

using key_press = std::pair<int, int>; // (ascii, scan)

class keyboard_fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_control_words();
        clear_low_memory();
        init_string_storage();
        reset_key_state();
        clear_key_buffers();
        reset_limit_rate();
        set_alt_enter_handler(nullptr);
        set_key_push_hook(nullptr);
    }
    void TearDown() override {
        set_alt_enter_handler(nullptr);
        set_key_push_hook(nullptr);
    }

    fake_keyboard_state keyboard;
    scoped_fake_keyboard use_keyboard{keyboard};
};

// Every code in the ring, oldest first (reading empties it).
inline std::vector<int32_t> drain_ring() {
    std::vector<int32_t> codes;
    while (const int32_t code = read_key_hit())
        codes.push_back(code);
    return codes;
}

// The key-press buffer's entries between head and tail, read from the emulated low memory
// without consuming them.
inline std::vector<key_press> key_press_entries() {
    const uint8_t* memory = low_memory();
    std::vector<key_press> entries;
    for (int at = memory[lm_key_head]; at != memory[lm_key_tail]; at = at + 2 == 62 ? 30 : at + 2)
        entries.emplace_back(memory[0x400 + at], memory[0x401 + at]);
    return entries;
}

// read_key_press as a std::string (the temporary is left to the next test's fresh storage).
inline std::string read_key_text() {
    const text_string* s = read_key_press();
    return s->length > 0 ? std::string(reinterpret_cast<const char*>(s->text),
                                       static_cast<std::size_t>(s->length))
                         : std::string();
}

} // namespace gh::testing
