#include "game/engine/ordered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<std::string> walk(const orderedMap<int>& m) {
    std::vector<std::string> out;
    m.All([&](std::string_view k, int v) { out.push_back(std::string(k) + "=" + std::to_string(v)); });
    return out;
}

TEST(OrderedMap, KeepsFirstInsertionOrder) {
    orderedMap<int> m;
    m.Set("a", 1);
    m.Set("b", 2);
    m.Set("c", 3);
    m.Set("a", 9);
    EXPECT_EQ(walk(m), (std::vector<std::string>{"a=9", "b=2", "c=3"}));
    m.Delete("b");
    m.Set("b", 4);
    EXPECT_EQ(walk(m), (std::vector<std::string>{"a=9", "c=3", "b=4"}));
    EXPECT_EQ(m.Keys()[2], "b");
    EXPECT_TRUE(m.Valid());
}

TEST(OrderedMap, EmptyAndAbsentKeysChangeNothing) {
    orderedMap<int> m;
    EXPECT_EQ(m.Len(), 0u);
    EXPECT_FALSE(m.Has("x"));
    EXPECT_EQ(m.Get("x"), 0);
    EXPECT_TRUE(walk(m).empty());
    m.Delete("x");
    m.Set("A", 1);
    m.Delete("a"); // keys are exact bytes
    EXPECT_EQ(m.Len(), 1u);
    EXPECT_TRUE(m.Valid());
}

TEST(OrderedMap, ConsumerCanStopTheWalk) {
    orderedMap<int> m;
    m.Set("a", 1);
    m.Set("b", 2);
    int seen = 0;
    m.All([&](std::string_view, int) {
        ++seen;
        return false;
    });
    EXPECT_EQ(seen, 1);
}

} // namespace
} // namespace engine
