// A program for the keyboard's window tests: it shows every code that read_key_hit returns and
// every key press that read_key_press returns, as numbered entries a test can decode, plus a
// counter that advances on every pass of its loop. It runs until the window is closed or Break.
//
// Screen layout (rows 1-based):
//   row 1        "statements" and the loop counter; from column 40 "shift" and the shift-state
//                byte at 0x417 (insert mode is its bit 7)
//   rows 3-14    key hits, "ssss:code" (sequence number mod 10000, then the signed code)
//   rows 16-24   key presses, "ssss:bytes" (the text's bytes in decimal, comma-separated)
// Each region holds its entries in slots taken in turn, six to a row; when a region is full
// the oldest slot is written over, so the sequence numbers tell the order, not the position.
//
// Frames are built only between passes (display_now with automatic display off), so a capture
// never shows an entry half written.
//
// With a file path as the first argument (absolute: the runtime works in the program's
// directory) the program keeps "counter holds" in that file, rewritten on every pass and
// whenever it comes to a statement check while paused: holds counts those arrivals. The window
// shows nothing new while paused, so this is how a test learns that the pause took hold and
// that the program stayed still during it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/key_buffers.h"
#include "runtime/platform/clock.h"
#include "runtime/screen/text_output.h"
#include "runtime/startup/runtime_main.h"
#include "runtime/strings/text_string.h"

namespace {

constexpr int32_t entries_per_row = 6;
constexpr int32_t entry_width = 13; // 12 characters and a gap
constexpr int32_t hit_first_row = 3, hit_rows = 12;
constexpr int32_t press_first_row = 16, press_rows = 9;

int32_t mark = 0;
int status_file = -1;
uint32_t counter = 0;
uint32_t holds = 0; // statement checks entered while paused
uint32_t hits_shown = 0;
uint32_t presses_shown = 0;

void write_status() {
    if (status_file < 0) return;
    char record[32];
    const int length = std::snprintf(record, sizeof record, "%010u %010u\n", counter, holds);
    // Fixed width at offset 0: a reader never sees a shorter record's leftovers.
    [[maybe_unused]] const ssize_t written = pwrite(status_file, record, length, 0);
}

// Every statement ends here. Pause sets paused before event_pending, so once the pending
// word is seen set by a Pause, paused reads set too and the status counts the hold before
// statement_check holds the program.
void end_statement() {
    gh::release_temporaries(mark, 0);
    if (gh::shared.event_pending.load()) {
        if (gh::shared.paused.load()) {
            ++holds;
            write_status();
        }
        gh::statement_check(0);
    }
}

void out(const std::string& bytes) {
    gh::print_string(gh::new_string_from_literal(bytes.data(), static_cast<int32_t>(bytes.size())));
    end_statement();
}

void at(int32_t row, int32_t column) {
    gh::locate_cursor(row, column, 0, 0, 0, 3);
    end_statement();
}

// Writes entry number sequence (1-based) into its slot of the region.
void show_entry(uint32_t sequence, const std::string& value, int32_t first_row, int32_t rows) {
    const uint32_t slot = (sequence - 1) % static_cast<uint32_t>(rows * entries_per_row);
    char text[16];
    std::snprintf(text, sizeof text, "%04u:%-7s", sequence % 10000, value.c_str());
    at(first_row + static_cast<int32_t>(slot) / entries_per_row,
       1 + static_cast<int32_t>(slot) % entries_per_row * entry_width);
    out(text);
}

std::string press_bytes(const gh::text_string* text) {
    std::string bytes;
    for (int32_t i = 0; i < text->length; ++i) {
        if (i > 0) bytes += ',';
        bytes += std::to_string(text->text[i]);
    }
    return bytes;
}

void show_keys() {
    mark = gh::temp_mark();
    gh::locate_cursor(0, 0, 0, 0, 0, 4); // no cursor over the entries
    end_statement();
    gh::set_colors(7, 0, 0, 3);
    end_statement();
    at(1, 1);
    out("statements");
    at(2, 1);
    out("key hits");
    at(15, 1);
    out("key presses");
    gh::display_now(); // automatic display off: frames come only from the display_now below
    end_statement();

    for (;;) {
        ++counter;
        at(1, 12);
        out(std::to_string(counter));
        at(1, 40);
        out("shift " + std::to_string(gh::low_memory()[0x417]) + "  ");
        while (const int32_t code = gh::read_key_hit()) {
            ++hits_shown;
            show_entry(hits_shown, std::to_string(code), hit_first_row, hit_rows);
        }
        for (;;) {
            const gh::text_string* press = gh::read_key_press();
            if (press->length == 0) {
                end_statement();
                break;
            }
            ++presses_shown;
            show_entry(presses_shown, press_bytes(press), press_first_row, press_rows);
        }
        write_status();
        gh::display_now();
        end_statement();
        gh::platform::sleep_ms(9);
        end_statement();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) status_file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return gh::runtime_main(argc, argv, show_keys);
}
