// The browser: ending the program stops the threads and leaves the page saying so; WebAssembly
// has no x87 precision to set and its floating point never traps.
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

void end_process(int code) {
    if (process_end_hook) process_end_hook();
    // The page shows its end text and ends every worker; the calling thread stops here.
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            GH.endProgram(
                $0, function() { PThread.terminateAllThreads(); });
        },
        code);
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
