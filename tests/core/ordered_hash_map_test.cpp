#include "core/ordered_hash_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, int>> entries(const OrderedHashMap<int, int>& p_map) {
    std::vector<std::pair<int, int>> out;
    for (auto e = p_map.front(); e; e = e.next()) out.push_back({e.key(), e.value()});
    return out;
}

TEST(OrderedHashMap, KeepsInsertionOrder) {
    OrderedHashMap<int, int> map;
    map.insert(3, 30);
    map.insert(1, 10);
    map[2] = 20;
    map.insert(3, 33); // value changes, position stays
    EXPECT_EQ(entries(map), (std::vector<std::pair<int, int>>{{3, 33}, {1, 10}, {2, 20}}));
    EXPECT_TRUE(map.erase(3));
    EXPECT_FALSE(map.erase(3));
    map.insert(3, 3); // back at the end
    EXPECT_EQ(entries(map), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 3}}));
    EXPECT_FALSE(bool(map.find(9)));
    EXPECT_EQ(map.size(), 3);
}

TEST(OrderedHashMap, HandleStepsOnAfterItsPairIsErased) {
    OrderedHashMap<int, int> map;
    for (int i = 0; i < 4; i++) map.insert(i, i);
    auto e = map.find(1);
    map.erase(1);
    EXPECT_EQ(e.next().key(), 2);
    EXPECT_EQ(e.prev().key(), 0);
}

TEST(OrderedHashMap, AssignmentMakesAnExactCopy) {
    OrderedHashMap<int, int> target, source;
    target.insert('a', 1);
    target.insert('b', 2);
    source.insert('b', 20);
    source.insert('c', 30);
    target = source;
    EXPECT_EQ(entries(target), (std::vector<std::pair<int, int>>{{'b', 20}, {'c', 30}}));

    OrderedHashMap<int, int> copy(source);
    source.clear();
    EXPECT_EQ(entries(copy), (std::vector<std::pair<int, int>>{{'b', 20}, {'c', 30}}));
}

TEST(OrderedHashMap, SurvivesRehashing) {
    std::mt19937 rng(3);
    OrderedHashMap<int, int> map;
    std::vector<int> order;
    for (int i = 0; i < 2000; i++) {
        int k = int(rng() % 5000);
        if (!map.has(k)) order.push_back(k);
        map.insert(k, i);
    }
    size_t i = 0;
    for (auto e = map.front(); e; e = e.next(), i++) ASSERT_EQ(e.key(), order[i]);
    EXPECT_EQ(i, order.size());
}

} // namespace
