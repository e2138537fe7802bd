// Sleeping until a word changes: the wait ends on a change and wake, or at once when the word
// has already moved on, and on a test clock it sleeps that clock instead.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "runtime/platform/clock.h"
#include "runtime/platform/wake_word.h"
#include "tests/support/fake_clock.h"

namespace gh::platform {
namespace {

// Long enough that a wait which is never woken cannot pass the deadline below.
constexpr int64_t minute_ms = 60000;
constexpr auto deadline = std::chrono::seconds(20);

TEST(wake_word, a_word_already_changed_ends_the_wait_at_once) {
    std::atomic<uint32_t> word{1};
    auto waiter = std::async(std::launch::async, [&] { wait_for_word_change(word, 0, minute_ms); });
    EXPECT_EQ(waiter.wait_for(deadline), std::future_status::ready);
}

TEST(wake_word, a_change_and_a_wake_end_a_sleeping_wait) {
    std::atomic<uint32_t> word{0};
    std::atomic<bool> started{false};
    auto waiter = std::async(std::launch::async, [&] {
        started = true;
        wait_for_word_change(word, 0, minute_ms);
    });
    while (!started)
        std::this_thread::yield();
    // Most of the time the waiter is asleep in the kernel by now; either way it must end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    word.fetch_add(1);
    wake_word_waiters(word);
    EXPECT_EQ(waiter.wait_for(deadline), std::future_status::ready);
}

TEST(wake_word, on_a_test_clock_the_wait_sleeps_that_clock) {
    testing::fake_clock clock(1000.0);
    testing::scoped_fake_clock use(clock);
    std::atomic<uint32_t> word{0};
    const int64_t before = elapsed_ms();
    wait_for_word_change(word, 0, 500);
    EXPECT_GE(elapsed_ms() - before, 500);
}

} // namespace
} // namespace gh::platform
