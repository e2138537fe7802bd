/*
 * Ends each statement by releasing its temporaries to the mark and, only when an event is pending,
 * running the check; also prints lines.
 */
#include "game/statement.h"

#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/screen/text_output.h"

namespace gh {

int32_t statement_end(int32_t mark, int32_t line, int32_t value) {
    value = release_temporaries(mark, value);
    if (shared.event_pending.load() != 0) statement_check(line);
    return value;
}

void print_line(text_string* text) {
    print_string(text);
    print_newline();
}

} // namespace gh
