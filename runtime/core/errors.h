// Runtime errors and statement checks. Errors are numbers, never exceptions: an operation
// that fails calls raise_error and returns a neutral value; operations that find an error
// pending do nothing. The game calls statement_check after a statement when
// shared.event_pending is set.
#pragma once
#include <cstdint>

namespace gh {

// The error numbers the runtime and the game raise; each is the number the error box shows,
// with the text of its row in error_messages.cpp.
enum class runtime_error : int32_t {
    illegal_function_call = 5,
    overflow = 6,
    out_of_memory = 7,
    subscript_out_of_range = 9,
    division_by_zero = 11, // fatal: ends the process at once
    type_mismatch = 13,
    invalid_handle = 258,
};

// Records the first error of a statement (n <= 0 becomes 5), or ends the process at once
// for the fatal numbers (11, 256, 257, 259-263, 270, 271, 502-518).
void raise_error(int32_t n);
inline void raise_error(runtime_error error) {
    raise_error(static_cast<int32_t>(error));
}

// Pause wait, park on stop_threads, error report, event dispatch. Program thread only.
void statement_check(int32_t line);

// Shows the box for shared.pending_error; may not return.
void report_error();

// Runs armed event traps; this program arms none.
void dispatch_events();

// Informational "Alert" boxes for internal failures of the display code.
void alert_message(const char* text);
void alert_number(int32_t n);

// The message text of a runtime error, or nullptr when the number has none.
const char* error_message(uint32_t n);

// True for numbers that raise_error turns into an immediate process end.
bool is_fatal_error(int32_t n);

// True while an error is pending (operations that can fail test this first).
bool error_pending();

} // namespace gh
