#include "runtime/core/program_thread.h"

#include <atomic>

#include "runtime/core/shared_words.h"
#include "runtime/platform/clock.h"

namespace gh {

namespace {
std::atomic<park_hook_fn> park_hook{nullptr};
}

void set_park_hook(park_hook_fn hook) {
    park_hook = hook;
}

// Sets bit 1, then runs an installed hook, which must not return. Otherwise it waits for
// stop_threads and still sleeps for ever after it.
void park_program_thread() {
    shared.threads_stopped.fetch_or(1);
    if (park_hook_fn hook = park_hook.load()) hook();
    while (!shared.stop_threads.load())
        platform::sleep_ms(16);
    for (;;)
        platform::sleep_ms(16);
}

} // namespace gh
