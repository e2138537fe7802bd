/*
 * Gives the runtime a real clock and lets a test swap in another: the system source measures
 * steady time from process start, sleeps or yields, and reads local time of day, while
 * active_clock returns whatever set_active_clock last stored, or the system clock while nothing is
 * stored.
 */
#include "runtime/platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <sched.h>
#include <thread>

namespace gh::platform {

namespace {

// Set during static initialisation, so elapsed_ms counts from then, not from its first call.
const auto process_start = std::chrono::steady_clock::now();

class system_clock_source final : public clock_source {
  public:
    int64_t elapsed_ms() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - process_start)
            .count();
    }
    void sleep_ms(int64_t ms) override {
        if (ms <= 0) {
            sched_yield();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    bool local_ms_since_midnight(uint32_t& ms) override {
        timespec now{};
        if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
        tm local{};
        time_t seconds = now.tv_sec;
        if (localtime_r(&seconds, &local) == nullptr) return false;
        // Example: 13:05:07.250 local time gives (13*3600 + 5*60 + 7) * 1000 + 250 = 47107250.
        ms =
            static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                                  now.tv_nsec / 1000000);
        return true;
    }
};

system_clock_source the_system_clock;
std::atomic<clock_source*> active{nullptr};

} // namespace

clock_source& system_clock() {
    return the_system_clock;
}

clock_source& active_clock() {
    // The acquire load pairs with the release store in set_active_clock, so a source built before
    // it was installed is seen fully built.
    clock_source* c = active.load(std::memory_order_acquire);
    return c ? *c : the_system_clock;
}

void set_active_clock(clock_source* source) {
    active.store(source, std::memory_order_release);
}

} // namespace gh::platform
