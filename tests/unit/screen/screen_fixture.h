// A fresh runtime with the start-up text screen, as every screen test begins.
#pragma once
#include <gtest/gtest.h>

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/fonts/fonts.h"
#include "runtime/screen/pages.h"
#include "runtime/screen/text_output.h"
#include "runtime/strings/text_string.h"
#include "tests/support/screen_text.h"

namespace gh::testing {

class screen_test : public ::testing::Test {
  protected:
    // Runs before each test body; the table-driven tests also call it again for each row, so every
    // case starts from the same screen.
    void SetUp() override {
        reset_control_words();
        clear_low_memory();
        init_string_storage();
        init_fonts_and_palettes();
        init_image_table();
        set_screen_mode(0, 0, 0, 0);
        // Every test relies on no error being pending, because the runtime's calls do nothing
        // while one is.
        ASSERT_EQ(shared.pending_error.load(), 0u);
    }

    static uint32_t pending_error() { return shared.pending_error.load(); }
    // What statement_check does after the player chose to continue.
    static void clear_error() {
        shared.pending_error = 0;
        shared.event_pending = 0;
    }
    static image_record* page(int32_t n) { return image_by_record(page_record(n)); }
    static image_record* dest() { return destination_image(); }

    // Flags 3 give only the row and the column, so the visibility and cursor-shape arguments are
    // ignored.
    static void place(int32_t row, int32_t column) { locate_cursor(row, column, 0, 0, 0, 3); }
    static void print(std::string_view bytes, bool end_of_line = false) {
        literal_text text(bytes);
        print_text(text, end_of_line);
    }
};

} // namespace gh::testing
