// The browser: ending the program stops the calling thread; the browser front-end's hook tells
// the page, which says so and ends the other threads. WebAssembly has no x87 precision to set
// and its floating point never traps.
#include <emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include "runtime/platform/process.h"

namespace gh::platform {

namespace {
void (*process_end_hook)() = nullptr;
} // namespace

void set_process_end_hook(void (*hook)()) {
    process_end_hook = hook;
}

// A page has no exit code to give.
void end_process(int) {
    if (process_end_hook) process_end_hook();
    if (emscripten_is_main_runtime_thread()) emscripten_exit_with_live_runtime();
    pthread_exit(nullptr);
}

void set_fpu_extended_precision() {}
void install_fpe_handler(void (*)()) {}

const char* program_directory() {
    return "/";
}
const char* current_directory() {
    return "/";
}
bool change_directory(const char*) {
    return true;
}

} // namespace gh::platform
