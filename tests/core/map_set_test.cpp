#include "core/map.h"
#include "core/set.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

template <typename K, typename V>
void expect_same(const Map<K, V>& p_map, const std::map<K, V>& p_model) {
    ASSERT_TRUE(p_map.validate());
    ASSERT_EQ(p_map.size(), int(p_model.size()));
    auto it = p_model.begin();
    for (const auto* e = p_map.front(); e; e = e->next(), ++it) {
        ASSERT_NE(it, p_model.end());
        ASSERT_EQ(e->key(), it->first);
        ASSERT_EQ(e->value(), it->second);
    }
    // Backwards along prev() gives the descending order.
    auto rit = p_model.rbegin();
    for (const auto* e = p_map.back(); e; e = e->prev(), ++rit) ASSERT_EQ(e->key(), rit->first);
    ASSERT_EQ(rit, p_model.rend());
}

TEST(Map, RandomOperationsMatchStdMap) {
    std::mt19937 rng(1234);
    Map<int, int> map;
    std::map<int, int> model;
    // A small key range makes repeated inserts, erases of present keys and
    // emptying the tree frequent.
    for (int round = 0; round < 4; round++) {
        int range = round % 2 ? 40 : 2000;
        for (int step = 0; step < 6000; step++) {
            int key = int(rng() % range);
            switch (rng() % 4) {
                case 0:
                case 1:
                    map.insert(key, step);
                    model[key] = step;
                    break;
                case 2:
                    ASSERT_EQ(map.erase(key), model.erase(key) == 1);
                    break;
                case 3:
                    ASSERT_EQ(map.has(key), model.count(key) == 1);
                    break;
            }
            if (step % 500 == 0) expect_same(map, model);
        }
        expect_same(map, model);
    }
}

TEST(Map, ElementPointersSurviveEraseOfOthers) {
    Map<int, int> map;
    std::vector<Map<int, int>::Element*> elements;
    for (int i = 0; i < 64; i++) elements.push_back(map.insert(i, i * 10));
    // Erase elements with two children (inner keys) first.
    for (int i = 1; i < 64; i += 2) ASSERT_TRUE(map.erase(i));
    ASSERT_TRUE(map.validate());
    for (int i = 0; i < 64; i += 2) {
        EXPECT_EQ(map.find(i), elements[i]);
        EXPECT_EQ(elements[i]->value(), i * 10);
    }
}

TEST(Map, InsertIndexEraseRules) {
    Map<int, int> map;
    EXPECT_EQ(map.front(), nullptr);
    auto* e = map.insert(5, 1);
    EXPECT_EQ(map.insert(5, 2), e); // same element, value replaced
    EXPECT_EQ(e->value(), 2);
    EXPECT_EQ(map.size(), 1);

    EXPECT_EQ(map[7], 0); // a missing key is inserted with a default value
    EXPECT_EQ(map.size(), 2);
    map[7] = 3;
    EXPECT_EQ(map[7], 3);
    EXPECT_EQ(map.size(), 2);

    EXPECT_FALSE(map.erase(6));
    const uint64_t with_two = Memory::alloc_count.load();
    EXPECT_TRUE(map.erase(5));
    EXPECT_TRUE(map.erase(7));
    EXPECT_EQ(Memory::alloc_count.load(), with_two - 3); // both elements and the sentinel
    EXPECT_EQ(map.front(), nullptr);
    EXPECT_EQ(map.back(), nullptr);
    EXPECT_TRUE(map.validate()); // no sentinel left
    map.insert(1, 1);
    EXPECT_EQ(map.front()->key(), 1);
}

TEST(Map, CopiesAreIndependent) {
    Map<int, int> a;
    for (int i = 0; i < 10; i++) a.insert(i, i);
    Map<int, int> b = a;
    b.erase(3);
    b[4] = 40;
    EXPECT_TRUE(a.has(3));
    EXPECT_EQ(a[4], 4);
    a = b;
    EXPECT_FALSE(a.has(3));
    EXPECT_EQ(a[4], 40);
    a = a;
    EXPECT_EQ(a.size(), 9);
}

TEST(Set, RandomOperationsMatchStdSet) {
    std::mt19937 rng(99);
    Set<int> set;
    std::set<int> model;
    for (int step = 0; step < 20000; step++) {
        int v = int(rng() % 300);
        if (rng() % 3) {
            bool present = model.count(v);
            auto* before = set.find(v);
            auto* e = set.insert(v);
            if (present) {
                ASSERT_EQ(e, before);
            } // an equal value returns the existing element
            model.insert(v);
        } else {
            ASSERT_EQ(set.erase(v), model.erase(v) == 1);
        }
        if (step % 1000 == 0) {
            ASSERT_TRUE(set.validate());
            ASSERT_EQ(set.size(), int(model.size()));
            auto it = model.begin();
            for (auto* e = set.front(); e; e = e->next(), ++it) ASSERT_EQ(e->get(), *it);
        }
    }
    Set<int> copy = set;
    copy.clear();
    EXPECT_EQ(set.size(), int(model.size()));
}

} // namespace
