#include "core/hash_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "tests/core/report_catcher.h"

namespace {

TEST(HashFunctions, KnownValues) {
    EXPECT_EQ(djb2_step(0), 177573u);
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(djb2_bytes(abc, 3), 193485963u);
    EXPECT_EQ(djb2_bytes(abc, 0), 5381u);
    EXPECT_EQ(mix_uint64(0), 720020139u);
    EXPECT_EQ(mix_uint64(1), 357654460u);
    EXPECT_EQ(mix_uint64(0x7FF8000000000000ULL), 891552255u);
    EXPECT_EQ(djb2_step_real(0.0), 720197712u);
    EXPECT_EQ(djb2_step_real(-0.0), 720197712u);
    EXPECT_EQ(djb2_step_real(std::numeric_limits<double>::quiet_NaN()), 891729828u);
    EXPECT_EQ(djb2_step_real(-std::numeric_limits<double>::quiet_NaN()), 891729828u);
    EXPECT_EQ(djb2_step_real(std::nan("7")), 891729828u);
}

TEST(HashMap, IterationFollowsBucketsAndChains) {
    HashMap<int, int> map;
    EXPECT_EQ(map.next(nullptr), nullptr);
    map[1] = 10;
    map[9] = 90; // same bucket of 8; the newest heads the chain
    map[2] = 20;
    const int* k = map.next(nullptr);
    ASSERT_TRUE(k);
    EXPECT_EQ(*k, 9);
    k = map.next(k);
    EXPECT_EQ(*k, 1);
    k = map.next(k);
    EXPECT_EQ(*k, 2);
    EXPECT_EQ(map.next(k), nullptr);

    orvik::test::ReportCatcher reports;
    int missing = 5;
    EXPECT_EQ(map.next(&missing), nullptr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().message, "Invalid key supplied.");
}

TEST(HashMap, GrowsAndShrinksAtTheChainBounds) {
    HashMap<int, int> map;
    for (int i = 0; i < 64; i++) map[i] = i;
    EXPECT_EQ(map.get_table_power(), 3);
    map[64] = 64;
    EXPECT_EQ(map.get_table_power(), 4);
    map.erase(64);
    EXPECT_EQ(map.get_table_power(), 4); // 64 is not below half the growth bound of 128
    map.erase(63);
    EXPECT_EQ(map.get_table_power(), 3);
    for (int i = 0; i < 63; i++) ASSERT_EQ(map.get(i), i);
    for (int i = 0; i < 63; i++) map.erase(i);
    EXPECT_EQ(map.get_table_power(), 0); // the table is freed
    EXPECT_EQ(map.next(nullptr), nullptr);
}

TEST(HashMap, LookupsNeverInsert) {
    HashMap<int, int> map;
    EXPECT_EQ(map.getptr(3), nullptr);
    EXPECT_FALSE(map.has(3));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.get_table_power(), 0);
    map[3] = 7;
    EXPECT_EQ(map[3], 7);
    EXPECT_EQ(map.size(), 1u);
}

TEST(HashMap, RandomOperationsMatchUnorderedMapAndCopyReversesChains) {
    std::mt19937_64 rng(7);
    HashMap<uint64_t, int> map;
    std::unordered_map<uint64_t, int> model;
    for (int step = 0; step < 30000; step++) {
        uint64_t key = rng() % 3000;
        switch (rng() % 3) {
            case 0:
                map[key] = step;
                model[key] = step;
                break;
            case 1:
                map.erase(key);
                model.erase(key);
                break;
            case 2: {
                int* p = map.getptr(key);
                auto it = model.find(key);
                ASSERT_EQ(p != nullptr, it != model.end());
                if (p) {
                    ASSERT_EQ(*p, it->second);
                }
                break;
            }
        }
    }
    ASSERT_EQ(map.size(), model.size());
    size_t seen = 0;
    for (const uint64_t* k = map.next(nullptr); k; k = map.next(k)) {
        ASSERT_EQ(map.get(*k), model.at(*k));
        seen++;
    }
    EXPECT_EQ(seen, model.size());

    // The copy holds every chain in reverse: compare bucket by bucket.
    HashMap<uint64_t, int> copy(map);
    std::vector<uint64_t> original, copied;
    for (const uint64_t* k = map.next(nullptr); k; k = map.next(k)) original.push_back(*k);
    for (const uint64_t* k = copy.next(nullptr); k; k = copy.next(k)) copied.push_back(*k);
    ASSERT_EQ(original.size(), copied.size());
    uint32_t mask = (1u << map.get_table_power()) - 1;
    auto bucket = [&](uint64_t k) { return mix_uint64(k) & mask; };
    for (size_t i = 0; i < original.size();) {
        size_t j = i;
        while (j < original.size() && bucket(original[j]) == bucket(original[i])) j++;
        std::vector<uint64_t> chain(original.begin() + i, original.begin() + j);
        std::vector<uint64_t> copied_chain(copied.begin() + i, copied.begin() + j);
        std::reverse(chain.begin(), chain.end());
        ASSERT_EQ(chain, copied_chain);
        i = j;
    }
}

TEST(HashMap, FloatKeysFindNaNAndSignedZero) {
    HashMap<double, int> map;
    map[std::nan("")] = 1;
    map[0.0] = 2;
    EXPECT_EQ(map.get(std::nan("")), 1);
    EXPECT_EQ(map.get(-0.0), 2);
    EXPECT_EQ(map.size(), 2u);
}

} // namespace
