#include "runtime/startup/worker_threads.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/shared_words.h"
#include "runtime/frames/frame_builder.h"
#include "runtime/input/clocks.h"
#include "runtime/input/key_buffers.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"
#include "runtime/platform/wake_word.h"
#include "runtime/startup/program_end.h"

namespace gh {

namespace {

// One slot of the program-defined interval timers. The game defines none, so the table
// keeps its single reserved slot and the scan never finds work.
struct interval_timer {
    uint8_t in_use = 0;
    int32_t handler = 0;
    uint8_t on = 0;
    uint8_t pending = 0;
    double interval = 0;
    double last = 0;
};

// Owned by the timer thread once it runs; made ready by start-up before that.
std::vector<interval_timer> timers;
// A change of the table is requested by the program, granted by the timer thread.
std::atomic<handshake> timer_table_lock{handshake::idle};
// The timer thread sleeps on it while no timer is on; shutdown changes it to end the sleep.
std::atomic<uint32_t> timer_thread_wake{0};

void on_floating_point_exception() {
    raise_error(runtime_error::division_by_zero);
}

} // namespace

void reset_interval_timers() {
    timers.assign(1, interval_timer{});
    timers[0].in_use = 1;
}

void scan_interval_timers(double now) {
    for (auto& t : timers) {
        if (!t.in_use || t.handler == 0 || !t.on || t.pending) continue;
        if (now - t.last > t.interval) {
            if (t.last != 0) {
                t.last += t.interval;
                if (std::fabs(now - t.last) >= t.interval) t.last = now; // missed periods lost
                t.pending = 1;
                shared.event_pending = 1;
            } else {
                t.last = now;
            }
        }
    }
}

void program_thread_main(program_body program) {
    static bool first_run = true;
    if (first_run) {
        first_run = false;
        platform::set_fpu_extended_precision();
        platform::install_fpe_handler(on_floating_point_exception);
    }
    program();
    end_program();
}

bool any_interval_timer_on() {
    for (const auto& t : timers)
        if (t.in_use && t.handler != 0 && t.on) return true;
    return false;
}

void timer_thread_main() {
    while (!shared.stop_threads.load()) {
        if (timer_table_lock.load() == handshake::requested) timer_table_lock = handshake::granted;
        bool timing = false;
        if (timer_table_lock.load() == handshake::idle) {
            scan_interval_timers(static_cast<double>(millisecond_clock()) * 0.001);
            timing = any_interval_timer_on();
        }
        // A timer that is on is served every millisecond. With none on (the game defines no
        // timers) a scan finds nothing to do until shutdown, which wakes the thread; a request
        // to change the table is looked at once a second.
        if (timing) {
            platform::sleep_ms(1);
        } else {
            const uint32_t seen = timer_thread_wake.load(std::memory_order_acquire);
            if (!shared.stop_threads.load() && timer_table_lock.load() == handshake::idle)
                platform::wait_for_word_change(timer_thread_wake, seen, 1000);
        }
    }
    shared.threads_stopped.fetch_or(2);
}

uint32_t ticks_since_midnight(uint32_t ms) {
    return static_cast<uint32_t>(static_cast<double>(ms % 86400000u) * 0.0182);
}

void display_loop() {
    bool phase = false;
    // The lock keys are mirrored on every fourth of the passes that build nothing (about 8
    // times a second, a round trip to the X server each): no one toggles them faster.
    uint32_t mirror_turn = 0;
    for (;;) {
        if (shared.close_requests.load() != 0) break;
        const uint32_t ticks = ticks_since_midnight(ms_since_midnight());
        uint8_t* tick_bytes = low_memory() + lm_tick_count;
        tick_bytes[0] = static_cast<uint8_t>(ticks);
        tick_bytes[1] = static_cast<uint8_t>(ticks >> 8);
        tick_bytes[2] = static_cast<uint8_t>(ticks >> 16);
        // While the program builds its own frames (automatic display off, the prompt) a build
        // pass has nothing to do: both passes of a build cycle follow one sleep of 32 ms, and
        // the blink phase keeps its pace. One wake-up a pass otherwise, where two sleeps of 15
        // and 1 ms made two.
        const bool own_frames = shared.auto_display.load() == 0 && !phase;
        platform::sleep_ms(own_frames ? 32 : 16);
        if (shared.exit_requested.load()) break;
        if (own_frames) {
            shared.build_counter.fetch_add(1);
            if (mirror_turn++ % 4 == 0) mirror_lock_keys();
            continue;
        }
        phase = !phase;
        if (phase) {
            if (shared.auto_display.load() != 0) build_frame();
            shared.build_counter.fetch_add(1);
        } else if (mirror_turn++ % 4 == 0) {
            mirror_lock_keys();
        }
    }
    // Orderly shutdown: stop the workers, wait until both have let go, end the process.
    shared.stop_threads = 1;
    shared.event_pending = 1;
    timer_thread_wake.fetch_add(1, std::memory_order_release);
    platform::wake_word_waiters(timer_thread_wake);
    wake_key_press_waiters();
    while ((shared.threads_stopped.load() & 3) != 3)
        platform::sleep_ms(16);
    platform::end_process(0);
}

} // namespace gh
