// The generic handle list: handle order and reuse, stable records, failed allocation, and
// adds and removes from several threads on a locked list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "runtime/frontends/window/handle_list.h"
#include "tests/support/box_recorder.h"

namespace gh {
namespace {

// A payload with fields at two offsets, so records that overlapped or were not zeroed would show
// in either field.
struct record {
    int64_t a;
    int32_t b;
};

// Freed handles are kept as a stack: after 2 and 3 are removed, adds give 3, then 2, and only then
// the new handle 6.
TEST(handle_list, handles_count_up_from_1_and_removed_ones_are_reused_last_freed_first) {
    auto list = new_list(sizeof(record));
    for (int32_t expected = 1; expected <= 5; ++expected)
        EXPECT_EQ(list_add(*list), expected);

    EXPECT_TRUE(list_remove(*list, 2));
    EXPECT_EQ(list_add(*list), 2);

    EXPECT_TRUE(list_remove(*list, 2));
    EXPECT_TRUE(list_remove(*list, 3));
    EXPECT_EQ(list_add(*list), 3);
    EXPECT_EQ(list_add(*list), 2);
    EXPECT_EQ(list_add(*list), 6);
}

TEST(handle_list, get_and_remove_reject_handles_not_in_use) {
    auto list = new_list(sizeof(record));
    list_add(*list);
    list_add(*list);
    EXPECT_TRUE(list_remove(*list, 2));

    // -1 and 0 are never handles, 2 was removed, 3 was never added, and 1000 is far past the end;
    // none may give a record or be removed.
    for (int32_t handle : {-1, 0, 2, 3, 1000}) {
        EXPECT_EQ(list_get(*list, handle), nullptr) << handle;
        EXPECT_FALSE(list_remove(*list, handle)) << handle;
    }
    EXPECT_NE(list_get(*list, 1), nullptr);
}

// One hundred adds make the list grow, and every record must stay at the address it was first
// given; a reused handle gets the same address back with every field zeroed.
TEST(handle_list, records_never_move_and_a_reused_record_comes_back_zeroed) {
    auto list = new_list(sizeof(record));
    std::vector<record*> addresses;
    for (int i = 0; i < 100; ++i) {
        int32_t h = list_add(*list);
        auto* r = list_get_as<record>(*list, h);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->a, 0);
        r->a = h * 1000;
        r->b = -h;
        addresses.push_back(r);
    }
    for (int h = 1; h <= 100; ++h) {
        EXPECT_EQ(list_get_as<record>(*list, h), addresses[h - 1]) << h;
        EXPECT_EQ(addresses[h - 1]->a, h * 1000) << "records do not overlap";
    }
    ASSERT_TRUE(list_remove(*list, 40));
    ASSERT_EQ(list_add(*list), 40);
    EXPECT_EQ(list_get_as<record>(*list, 40), addresses[39]);
    EXPECT_EQ(addresses[39]->a, 0);
    EXPECT_EQ(addresses[39]->b, 0);
}

TEST(handle_list, a_failed_block_allocation_alerts_and_hands_out_no_handle) {
    testing::box_recorder boxes;
    // Static so that the captureless lambda passed as the allocator can count down the allocations
    // it allows.
    static int allowed;
    allowed = 2; // blocks of 1 and 3 records, then nothing
    handle_list list(20, true, [](std::size_t count, std::size_t size) -> void* {
        return allowed-- > 0 ? std::calloc(count, size) : nullptr;
    });
    for (int32_t expected = 1; expected <= 4; ++expected)
        ASSERT_EQ(list.add(), expected);

    // The third block cannot be allocated: add returns 0 and alerts with the message and then the
    // structure size, the count stays 4, and handle 5 does not exist.
    EXPECT_EQ(list.add(), 0);
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Alert");
    EXPECT_EQ(shown[0].text, "list_add: failed to allocate new buffer, structure size:");
    EXPECT_EQ(shown[1].text, "24");
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.get(5), nullptr);

    ASSERT_TRUE(list.remove(3));
    // A freed handle is reused from the free stack without a new block.
    EXPECT_EQ(list.add(), 3) << "a freed record is still handed out";
}

// Four threads each add 2000 times and remove every third handle at once. Every handle kept must
// be unique across all threads, and its record must still hold the index of the thread that wrote
// it.
TEST(handle_list, locked_list_hands_out_each_handle_once_across_threads) {
    auto list = new_locked_list(sizeof(record));
    constexpr int threads = 4, per_thread = 2000;
    std::vector<std::vector<int32_t>> got(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i) {
                int32_t h = list_add(*list);
                auto* r = list_get_as<record>(*list, h);
                // Guarded so that a failed add, which returns no record, does not crash the
                // thread.
                if (r) r->a = t;
                if (i % 3 == 0) {
                    list_remove(*list, h);
                } else {
                    got[t].push_back(h);
                }
            }
        });
    for (auto& w : workers)
        w.join();

    std::set<int32_t> live;
    for (int t = 0; t < threads; ++t)
        for (int32_t h : got[t]) {
            EXPECT_TRUE(live.insert(h).second) << "handle " << h << " handed out twice";
            auto* r = list_get_as<record>(*list, h);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->a, t) << "record " << h << " shared by two owners";
        }
}

} // namespace
} // namespace gh
