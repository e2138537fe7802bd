// Test program: one statement fails with "Illegal function call", then the program prints
// whether it went on, and waits for keys until the window closes. Started with any argument,
// it first waits for the space bar, so that a test can set the window up (full screen, say)
// before the error box opens.
#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/key_buffers.h"
#include "runtime/screen/text_output.h"
#include "runtime/startup/runtime_main.h"
#include "runtime/startup/runtime_strings.h"
#include "runtime/strings/text_string.h"

namespace {

void print_line(const char* text) {
    const int32_t mark = gh::temp_mark();
    gh::print_string(gh::new_string_from_text(text));
    gh::print_newline();
    gh::release_temporaries(mark, 0);
}

void wait_for_space() {
    print_line("space bar for the error");
    for (;;) {
        gh::wait_for_key_press(100);
        const int32_t mark = gh::temp_mark();
        const gh::text_string* key = gh::read_key_press();
        const bool space = key->length == 1 && key->text[0] == ' ';
        gh::release_temporaries(mark, 0);
        if (space) return;
        if (gh::shared.event_pending.load()) gh::statement_check(0); // a close request
    }
}

void body() {
    if (gh::command_line()->length > 0) wait_for_space();
    print_line("before the error");
    gh::raise_error(5);
    if (gh::shared.event_pending.load()) gh::statement_check(7);
    print_line("continued after the error");
    for (;;)
        gh::timed_wait(1, true);
}

} // namespace

int main(int argc, char** argv) {
    return gh::runtime_main(argc, argv, body);
}
