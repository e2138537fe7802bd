// Test program: a statement meets a critical error ("Memory region out of range"), whose box
// ends the process once it is answered.
#include "runtime/core/errors.h"
#include "runtime/core/shared_words.h"
#include "runtime/input/key_buffers.h"
#include "runtime/startup/runtime_main.h"

namespace {

void body() {
    gh::timed_wait(1, true); // a moment for the first picture
    gh::raise_error(300);
    if (gh::shared.event_pending.load()) gh::statement_check(12);
    for (;;)
        gh::timed_wait(1, true);
}

} // namespace

int main(int argc, char** argv) {
    return gh::runtime_main(argc, argv, body);
}
