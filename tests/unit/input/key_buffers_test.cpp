// The key-hit ring and the key-press buffer: order, overflow, texts, the pending error, the
// producer and reader on two threads, a press read while its push is half-way, timed_wait's
// wake-up, and the marks of the waits.
#include <sys/types.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "runtime/core/atomic_view.h"
#include "runtime/core/errors.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_waits.h"
#include "tests/support/step_clock.h"
#include "tests/unit/input/key_test_support.h"

namespace gh {
namespace {

using testing::drain_ring;
using testing::key_press;
using testing::key_press_entries;
using testing::read_key_text;

class key_buffers_test : public testing::keyboard_fixture {};

TEST_F(key_buffers_test, a_press_and_release_read_back_as_code_negated_code_then_nothing) {
    EXPECT_EQ(read_key_hit(), 0);
    key_down('a');
    key_up('a');
    EXPECT_EQ(read_key_hit(), 97);
    EXPECT_EQ(read_key_hit(), -97);
    EXPECT_EQ(read_key_hit(), 0);
}

TEST_F(key_buffers_test, a_full_ring_drops_its_oldest_codes) {
    for (int32_t code = 1; code <= 8192; ++code)
        push_key_event(code);
    const std::vector<int32_t> codes = drain_ring();
    ASSERT_EQ(codes.size(), 8191u);
    for (std::size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(codes[i], static_cast<int32_t>(i + 2));
}

TEST_F(key_buffers_test, a_full_key_press_buffer_drops_the_newest_presses) {
    for (int i = 1; i <= 20; ++i)
        push_key_press(static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(read_key_text(), std::string(1, static_cast<char>(i)));
    EXPECT_EQ(read_key_text(), "");
}

TEST_F(key_buffers_test, key_presses_keep_their_order_across_the_wrap_of_the_slots) {
    // 40 presses, read back one or two behind, take head and tail round the 16 slots twice.
    push_key_press('A', 30);
    for (int i = 0; i < 40; ++i) {
        push_key_press(static_cast<uint8_t>('a' + i % 26), 30);
        ASSERT_EQ(read_key_text(),
                  std::string(1, static_cast<char>(i == 0 ? 'A' : 'a' + (i - 1) % 26)));
    }
    EXPECT_EQ(key_press_entries(), (std::vector<key_press>{{'a' + 39 % 26, 30}}));
}

TEST_F(key_buffers_test, key_presses_read_as_one_or_two_byte_texts) {
    struct text_case {
        const char* name;
        int32_t code;
        std::string text;
    };
    const text_case cases[] = {
        {"F1 is 0 and its scan code", 0x3B00, std::string("\0\x3B", 2)},
        {"Escape is its character", 27, "\x1B"},
        {"the character 0 is one byte", 0, std::string("\0", 1)},
        {"a character without a row", 233, "\xE9"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        key_down(c.code);
        key_up(c.code);
        EXPECT_EQ(read_key_text(), c.text);
        EXPECT_EQ(read_key_text(), "");
    }
}

TEST_F(key_buffers_test, a_pending_error_leaves_the_key_press_where_it_is) {
    key_down('q');
    raise_error(5);
    EXPECT_EQ(read_key_text(), "");
    shared.pending_error = 0;
    EXPECT_EQ(read_key_text(), "q");
}

TEST_F(key_buffers_test, clearing_empties_both_queues) {
    key_down('a');
    low_memory()[lm_key_head + 1] = 0x55;
    clear_key_buffers();
    EXPECT_EQ(read_key_hit(), 0);
    EXPECT_EQ(read_key_text(), "");
    EXPECT_EQ(low_memory()[lm_key_head], 30);
    EXPECT_EQ(low_memory()[lm_key_tail], 30);
    EXPECT_EQ(low_memory()[lm_key_head + 1], 0);
}

// The producer may advance read_index on overflow while the reader takes codes; neither may see
// a code twice, out of order, or half-written.
TEST_F(key_buffers_test, the_ring_stays_in_order_while_overflowing_under_a_reader) {
    constexpr int32_t count = 300000;
    std::atomic<bool> finished{false};
    std::thread producer([&] {
        for (int32_t code = 1; code <= count; ++code)
            push_key_event(code);
        finished = true;
    });
    std::vector<int32_t> seen;
    for (;;) {
        const bool producer_done = finished.load();
        if (const int32_t code = read_key_hit()) {
            seen.push_back(code);
            // Fall behind now and then so that the ring overflows under the reader.
            if (seen.size() % 1000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        if (producer_done) break;
    }
    producer.join();
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 1; i < seen.size(); ++i)
        ASSERT_LT(seen[i - 1], seen[i]) << "at " << i;
    EXPECT_EQ(seen.back(), count);
}

// The producer writes the slot before it publishes the tail: a reader on another thread must
// never see a slot before its bytes are there (it would read what the slot held 15 presses ago).
TEST_F(key_buffers_test, key_presses_cross_threads_whole_and_in_order) {
    constexpr int count = 20000;
    auto value_of = [](int i) { return static_cast<uint8_t>(1 + i % 255); };
    std::thread producer([&] {
        atomic_view<uint8_t> head(low_memory()[lm_key_head]);
        atomic_view<uint8_t> tail(low_memory()[lm_key_tail]);
        for (int i = 0; i < count; ++i) {
            // Wait for room, so that no press is dropped and the reader can expect each in turn.
            for (;;) {
                const int next = tail.load() + 2 == 62 ? 30 : tail.load() + 2;
                if (next != head.load(std::memory_order_acquire)) break;
                std::this_thread::yield();
            }
            push_key_press(value_of(i), value_of(i));
        }
    });
    int received = 0;
    while (received < count) {
        const int32_t mark = temp_mark();
        const text_string* s = read_key_press();
        if (s->length != 0) {
            ASSERT_EQ(s->length, 1);
            ASSERT_EQ(s->text[0], value_of(received)) << "press " << received;
            ++received;
        }
        release_temporaries(mark, 0);
    }
    producer.join();
    EXPECT_EQ(read_key_text(), "");
}

// A push held half-way by the test seam: its code is in the ring, its press not yet in the
// buffer, and the key lock is held until the test opens the gate.
struct half_way_gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};
half_way_gate* gate = nullptr;

void hold_the_enter_half_way(int32_t code) {
    if (code != 13) return;
    std::unique_lock lock(gate->mutex);
    gate->reached = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [] { return gate->open; });
}

// True while the thread sleeps in the kernel (a contended lock, for one): its state in
// /proc is S.
bool thread_is_sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

// The command's Enter: the prompt reads its code from the ring, and the program then drops
// the presses waiting before it shows a screen that takes any key. If the Enter's press were
// still on its way it would land after the drop and answer that screen by itself; the drop
// must wait for the push under way and take the press with it.
TEST_F(key_buffers_test, a_press_read_while_its_push_is_half_way_waits_for_it) {
    half_way_gate held;
    gate = &held;
    set_key_push_hook(hold_the_enter_half_way);
    std::thread producer([] { key_down(13); });
    {
        std::unique_lock lock(held.mutex);
        EXPECT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return held.reached;
        })) << "the seam was not called";
    }
    EXPECT_EQ(read_key_hit(), 13);

    std::atomic<pid_t> reader_tid{0};
    std::atomic<bool> dropped{false};
    std::string dropped_presses;
    std::thread reader([&] {
        reader_tid = gettid();
        for (std::string press; !(press = read_key_text()).empty();)
            dropped_presses += press;
        dropped = true;
    });
    // The gate opens once the drop is over (it did not wait) or the reader sleeps waiting for
    // the push; a deadline only catches a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!dropped && !(reader_tid != 0 && thread_is_sleeping(reader_tid)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    {
        std::lock_guard lock(held.mutex);
        held.open = true;
    }
    held.changed.notify_all();
    producer.join();
    reader.join();
    set_key_push_hook(nullptr);
    gate = nullptr;

    EXPECT_EQ(dropped_presses, "\r") << "the drop did not wait for the Enter's press";
    EXPECT_EQ(read_key_text(), "") << "the Enter's press is left to answer the next screen";
}

// HELP: the prompt reads the command's Enter from the ring while that key-down is still under
// way, and the help screen's timed_wait starts. The end of that key-down must not end the
// wait: only a key pressed after it began does.
TEST_F(key_buffers_test, timed_wait_is_not_ended_by_a_key_down_half_way_when_it_began) {
    half_way_gate held;
    gate = &held;
    set_key_push_hook(hold_the_enter_half_way);
    std::thread producer([] { key_down(13); });
    {
        std::unique_lock lock(held.mutex);
        EXPECT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return held.reached;
        })) << "the seam was not called";
    }
    EXPECT_EQ(read_key_hit(), 13);

    testing::step_clock clock(1000, true);
    testing::scoped_clock use(clock);
    std::atomic<pid_t> waiter_tid{0};
    std::atomic<bool> returned{false};
    auto waiter = std::async(std::launch::async, [&] {
        waiter_tid = gettid();
        timed_wait(0, false);
        returned = true;
    });
    // The gate opens once the wait polls (it did not wait for the push) or sleeps on the
    // push under way; a deadline only catches a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (clock.sleeps() == 0 && !(waiter_tid != 0 && thread_is_sleeping(waiter_tid)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    {
        std::lock_guard lock(held.mutex);
        held.open = true;
    }
    held.changed.notify_all();
    producer.join();
    set_key_push_hook(nullptr);
    gate = nullptr;

    // Several passes of the wait's loop after the Enter's key-down has ended.
    const int64_t after_push = clock.sleeps();
    for (int spins = 0; clock.sleeps() < after_push + 3 && !returned && spins < 200000; ++spins)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_FALSE(returned.load()) << "the command's own Enter ended the wait";
    key_down('x');
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(returned.load());
}

struct wait_case {
    const char* name;
    int32_t code;
    std::vector<int32_t> ring;
    std::string text;
};

TEST_F(key_buffers_test, waiting_for_a_key_press_ends_when_one_is_there_or_arrives) {
    {
        SCOPED_TRACE("one waiting already: no sleep at all");
        testing::step_clock clock(1000);
        testing::scoped_clock use(clock);
        key_down('a');
        wait_for_key_press(9);
        EXPECT_EQ(clock.sleeps(), 0);
        EXPECT_EQ(read_key_text(), "a");
    }
    {
        SCOPED_TRACE("none: the test clock sleeps its steps");
        testing::step_clock clock(1000);
        testing::scoped_clock use(clock);
        wait_for_key_press(9);
        EXPECT_EQ(clock.sleeps(), 1);
    }
    {
        SCOPED_TRACE("a key typed on another thread wakes a long wait on the real clock");
        std::atomic<bool> started{false};
        auto waiter = std::async(std::launch::async, [&] {
            started = true;
            wait_for_key_press(60000);
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        key_down('b');
        ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(read_key_text(), "b");
    }
}

TEST_F(key_buffers_test, timed_wait_without_a_time_ends_at_a_key_down_but_not_at_a_release) {
    const wait_case cases[] = {
        {"a letter", 'a', {-98, 97}, "a"},
        {"Shift alone", key_code::shift_left, {-98, key_code::shift_left}, ""},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_control_words();
        reset_key_state();
        clear_key_buffers();
        testing::step_clock clock(1000, true);
        testing::scoped_clock use(clock);
        std::atomic<bool> returned{false};
        auto waiter = std::async(std::launch::async, [&] {
            timed_wait(0, false);
            returned = true;
        });
        auto wait_for_sleeps = [&](int64_t n) {
            for (int spins = 0; clock.sleeps() < n && spins < 100000; ++spins)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        };
        wait_for_sleeps(1); // the wait has begun and cleared the wake flag
        key_up('b');        // a release must not end it
        const int64_t after_release = clock.sleeps();
        wait_for_sleeps(after_release + 2); // a whole pass of the loop has seen the release
        EXPECT_FALSE(returned.load());
        key_down(c.code);
        ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(returned.load());
        EXPECT_EQ(read_key_text(), c.text); // the key that ended the wait is still there
        EXPECT_EQ(drain_ring(), c.ring);
    }
}

TEST_F(key_buffers_test, a_pause_during_timed_wait_holds_it_until_the_next_key_down) {
    testing::step_clock clock(1000, true);
    // Pause arrives while the wait sleeps, so that its next statement check is the one to see it.
    clock.on_sleep = [](int64_t number) {
        if (number == 1) key_down(key_code::pause);
    };
    testing::scoped_clock use(clock);
    std::atomic<bool> returned{false};
    auto waiter = std::async(std::launch::async, [&] {
        timed_wait(0, false);
        returned = true;
    });
    for (int spins = 0; clock.sleeps() < 4 && spins < 100000; ++spins)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(shared.paused.load(), 1);
    key_down('x'); // resumes, and is swallowed
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(shared.paused.load(), 0);
    EXPECT_EQ(read_key_hit(), 0);
    EXPECT_EQ(read_key_text(), "");
}

TEST_F(key_buffers_test, timed_wait_with_a_time_ends_on_time_in_short_sleeps) {
    testing::step_clock clock(1000);
    testing::scoped_clock use(clock);
    timed_wait(2, true);
    EXPECT_GE(clock.elapsed_ms(), 3000);
    EXPECT_LE(clock.elapsed_ms(), 3001);
    EXPECT_LE(clock.longest_sleep(), 9);
}

TEST_F(key_buffers_test, timed_wait_returns_at_once_with_an_error_pending) {
    testing::step_clock clock(1000);
    testing::scoped_clock use(clock);
    raise_error(5);
    timed_wait(2, true);
    EXPECT_EQ(clock.elapsed_ms(), 1000);
}

TEST_F(key_buffers_test, each_wait_on_the_player_is_marked_with_its_kind_and_a_number_of_its_own) {
    const struct {
        const char* name;
        void (*wait)();
        key_wait_kind kind; // during the wait's sleeps; none when it does not sleep
    } cases[] = {
        {"a key press", [] { wait_for_key_press(9); }, key_wait_kind::key_press},
        {"a key press already there",
         [] {
             key_down('a');
             wait_for_key_press(9);
         },
         key_wait_kind::none},
        {"any key down", [] { timed_wait(0, false); }, key_wait_kind::key_down},
        {"a time of 0 is a key down too", [] { timed_wait(0, true); }, key_wait_kind::key_down},
        {"a time", [] { timed_wait(1, true); }, key_wait_kind::pause},
        {"between two passes of a prompt",
         [] {
             limit_rate_or_key_hit(30); // the first pass starts the grid
             limit_rate_or_key_hit(30);
         },
         key_wait_kind::key_hit},
    };
    uint32_t last_number = current_key_wait().number;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_key_buffers();
        reset_limit_rate();
        testing::step_clock clock(1000);
        std::vector<key_wait> seen;
        clock.on_sleep = [&](int64_t) {
            seen.push_back(current_key_wait());
            key_down('k'); // ends a wait for a key
        };
        testing::scoped_clock use(clock);
        c.wait();
        const key_wait after = current_key_wait();
        EXPECT_EQ(after.kind, key_wait_kind::none);
        if (c.kind == key_wait_kind::none) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(after.number, last_number);
            continue;
        }
        ASSERT_FALSE(seen.empty());
        for (const key_wait& w : seen)
            EXPECT_EQ(w, (key_wait{c.kind, after.number}));
        EXPECT_NE(after.number, last_number);
        last_number = after.number;
    }
}

} // namespace
} // namespace gh
