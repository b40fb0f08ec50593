#include "core/oa_hash_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

#include "tests/support/address_space_cap.h"

namespace {

TEST(OAHashMap, GrowsAtNinetyPercent) {
    OAHashMap<uint32_t, uint32_t> map;
    for (uint32_t i = 0; i < 57; i++) map.insert(i * 64, i); // all share one home slot
    EXPECT_EQ(map.slot_count(), 64u);
    map.insert(57 * 64, 57);
    EXPECT_EQ(map.slot_count(), 128u);
    for (uint32_t i = 0; i < 58; i++) {
        uint32_t v = 0;
        ASSERT_TRUE(map.lookup(i * 64, v));
        EXPECT_EQ(v, i);
    }
}

TEST(OAHashMap, KeyZeroRemoveAndSet) {
    OAHashMap<uint32_t, int> map;
    map.set(0, 5); // hash 0 is stored as 1
    int v = 0;
    EXPECT_TRUE(map.lookup(0, v));
    EXPECT_EQ(v, 5);
    map.set(0, 6);
    EXPECT_EQ(map.element_count(), 1u);
    map.remove(12345);
    EXPECT_EQ(map.element_count(), 1u);
    map.remove(0);
    EXPECT_FALSE(map.lookup(0, v));
    EXPECT_EQ(map.element_count(), 0u);
}

TEST(OAHashMap, RandomOperationsMatchUnorderedMap) {
    std::mt19937_64 rng(42);
    OAHashMap<uint64_t, std::string> map(4);
    std::unordered_map<uint64_t, std::string> model;
    for (int step = 0; step < 20000; step++) {
        // Few distinct keys keep runs long, so backward shifts happen often.
        uint64_t key = rng() % 500;
        switch (rng() % 3) {
            case 0: {
                std::string v = std::to_string(step);
                map.set(key, v);
                model[key] = v;
                break;
            }
            case 1:
                map.remove(key);
                model.erase(key);
                break;
            case 2: {
                std::string v;
                bool found = map.lookup(key, v);
                ASSERT_EQ(found, model.count(key) == 1);
                if (found) {
                    ASSERT_EQ(v, model[key]);
                }
                break;
            }
        }
    }
    ASSERT_EQ(map.element_count(), model.size());
    size_t seen = 0;
    for (auto it = map.first_slot(); it.valid; it = map.next_slot(it)) {
        ASSERT_EQ(*it.value, model.at(*it.key));
        seen++;
    }
    EXPECT_EQ(seen, model.size());

    OAHashMap<uint64_t, std::string> copy(map);
    map.clear();
    EXPECT_EQ(map.element_count(), 0u);
    EXPECT_EQ(copy.element_count(), model.size());
    for (auto& [k, v] : model) {
        std::string got;
        ASSERT_TRUE(copy.lookup(k, got));
        EXPECT_EQ(got, v);
    }
}

} // namespace

namespace {

// Runs in a child process: copies that cannot get their memory are refused
// whole and leave maps that still work.
void copy_without_memory() {
    OAHashMap<uint32_t, uint32_t> source(1 << 18); // arrays of 1 MiB each
    source.set(1, 10);
    OAHashMap<uint32_t, uint32_t> assigned;
    assigned.set(2, 20);
    if (!orvik::test::cap_address_space()) exit(2);

    OAHashMap<uint32_t, uint32_t> copy(source);
    if (copy.element_count() != 0 || copy.slot_count() == 0) orvik::test::exit_uncapped(3);
    copy.set(5, 50); // probing needs a capacity
    uint32_t v = 0;
    if (!copy.lookup(5, v) || v != 50) orvik::test::exit_uncapped(4);

    assigned = source;
    if (!assigned.lookup(2, v) || v != 20 || assigned.has(1)) orvik::test::exit_uncapped(5);
    orvik::test::exit_uncapped(0);
}

} // namespace

TEST(OAHashMap, CopyWithoutMemoryIsRefusedAndUsable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(copy_without_memory(), ::testing::ExitedWithCode(0), "");
}
