/*
 * Turns error numbers either into an immediate end of the process or into an error held until the
 * next statement check. raise_error looks the number up in the fatal table. Otherwise it records
 * the first number and sets event_pending, so the program thread calls statement_check.
 * statement_check waits out a pause, parks on stop_threads, then reports the error or dispatches
 * events. report_error ends the process for 300 to 313. For other numbers it asks Yes/No: No parks
 * the program, Yes clears the error.
 */
#include "runtime/core/errors.h"

#include <string>

#include "runtime/core/message_box.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/shared_words.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"

namespace gh {

namespace {

// first and last form an inclusive range. A null caption means raise_error builds one from the
// number.
struct fatal_row {
    int32_t first, last;
    const char* caption;
    const char* text;
};

// Numbers that end the process at once when raised.
constexpr fatal_row fatal_errors[] = {
    {11, 11, "Critical Error", "Division by zero"},
    {256, 256, "Critical Error", "Out of stack space"},
    {257, 257, "Critical Error #1", "Out of memory"},
    {259, 259, "Critical Error", "Cannot find dynamic library file"},
    {260, 261, "Critical Error", "Sub/Function does not exist in dynamic library"},
    {262, 262, "Critical Error", "Function unavailable in ZORVEL"},
    {263, 263, "Critical Error", "Paths/Filename illegal in ZORVEL"},
    {270, 270, "Critical Error", "_GL command called outside of SUB _GL's scope"},
    {271, 271, "Critical Error", "END/SYSTEM called within SUB _GL's scope"},
    {502, 518, nullptr, "Out of memory"}, // caption "Critical Error #" + (n - 500)
};

// Gives the first row whose range covers n, or null.
const fatal_row* find_fatal(int32_t n) {
    for (const auto& row : fatal_errors)
        if (n >= row.first && n <= row.last) return &row;
    return nullptr;
}

bool is_critical_report(uint32_t n) {
    return n >= 300 && n <= 313;
}

} // namespace

bool is_fatal_error(int32_t n) {
    return find_fatal(n) != nullptr;
}

bool error_pending() {
    return shared.pending_error.load() != 0;
}

void raise_error(int32_t n) {
    if (const fatal_row* row = find_fatal(n)) {
        std::string caption =
            row->caption ? row->caption : "Critical Error #" + std::to_string(n - 500);
        message_box(caption, row->text, box_buttons::ok);
        platform::end_process(0);
    }
    // Later errors in the same statement are dropped until report_error clears the word.
    if (shared.pending_error.load() != 0) return; // the first error of a statement wins
    // Zero means no error is pending, so a number of 0 or below is stored as 5.
    if (n <= 0) n = 5;
    shared.pending_error = static_cast<uint32_t>(n);
    shared.event_pending = 1;
}

void statement_check(int32_t line) {
    // Cleared first, so a signal raised during this check is seen after the next statement.
    shared.event_pending = 0;
    while (shared.paused.load() || shared.stop_threads.load()) {
        // Parking never returns. A pause alone just sleeps in 10 ms steps until it is lifted.
        if (shared.stop_threads.load()) park_program_thread();
        platform::sleep_ms(10);
    }
    if (shared.pending_error.load() != 0) {
        shared.error_line = line;
        report_error();
    } else {
        dispatch_events();
    }
}

void report_error() {
    const uint32_t n = shared.pending_error.load();
    const bool critical = is_critical_report(n);
    const char* message = error_message(n);
    std::string text = "Line:" + std::to_string(static_cast<uint32_t>(shared.error_line.load())) +
                       "\n" + (message ? message : "Unprintable error");
    if (!critical) text += "\nContinue?";
    const std::string caption =
        (critical ? "Critical Error #" : "Unhandled Error #") + std::to_string(n);
    if (critical) {
        message_box(caption, text, box_buttons::ok);
        platform::end_process(0);
    }
    // Without a backend a Yes/No box counts as No, so any error then ends the program.
    if (message_box(caption, text, box_buttons::yes_no) == box_answer::no) {
        shared.exit_requested = 1;
        park_program_thread();
    }
    // Cleared only on Yes, which lets the next error be recorded.
    shared.pending_error = 0;
}

void dispatch_events() {
    // No event traps are armed by this program.
}

void alert_message(const char* text) {
    // A null text shows an empty box.
    message_box("Alert", text ? text : "", box_buttons::ok);
}

void alert_number(int32_t n) {
    message_box("Alert", std::to_string(n), box_buttons::ok);
}

} // namespace gh
