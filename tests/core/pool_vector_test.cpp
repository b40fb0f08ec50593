#include "core/pool_vector.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/color.h"
#include "core/math/vector2.h"
#include "tests/core/pool_exhauster.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class PoolVectorTest : public orvik::test::VariantTestBase {};

PoolVector<int> ints(std::initializer_list<int> p_values) {
    PoolVector<int> v;
    for (int x : p_values) v.push_back(x);
    return v;
}

std::vector<int> contents(const PoolVector<int>& p_v) {
    std::vector<int> out;
    for (int i = 0; i < p_v.size(); i++) out.push_back(p_v[i]);
    return out;
}

using orvik::test::PoolExhauster;

TEST_F(PoolVectorTest, CopiesShareUntilOneWrites) {
    PoolVector<int> a = ints({1, 2, 3});
    PoolVector<int> b = a;
    EXPECT_TRUE(a.is_same(b));
    b.set(0, 9);
    EXPECT_FALSE(a.is_same(b));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contents(b), (std::vector<int>{9, 2, 3}));

    // write() on a shared vector copies even when nothing is written.
    PoolVector<int> c = a;
    { PoolVector<int>::Write w = c.write(); }
    EXPECT_FALSE(a.is_same(c));
    // Resizing a sharer to 0 leaves the others their data.
    PoolVector<int> d = a;
    d.resize(0);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
}

TEST_F(PoolVectorTest, GrowingConstructsDefaults) {
    PoolVector<Color> colors;
    colors.resize(2);
    EXPECT_EQ(colors[1], Color(0, 0, 0, 1));
    PoolVector<String> strings;
    strings.resize(3);
    EXPECT_TRUE(strings[2].empty());
    PoolVector<Vector2> vectors;
    vectors.resize(1);
    EXPECT_EQ(vectors[0], Vector2());
}

TEST_F(PoolVectorTest, GrowingNumbersGivesZeroNotOldMemory) {
    // Shrinking keeps the block, so growing it again reuses bytes once written.
    PoolVector<uint8_t> bytes;
    bytes.resize(4096);
    memset(bytes.write().ptr(), 0xAB, 4096);
    bytes.resize(1);
    bytes.resize(4096);
    PoolVector<uint8_t>::Read r = bytes.read();
    int stale = 0;
    for (int i = 1; i < 4096; i++) stale += r[i] != 0;
    EXPECT_EQ(stale, 0);
    r.release();

    PoolVector<float> reals;
    reals.resize(64);
    reals.fill(-1.0f);
    reals.resize(2);
    reals.resize(64);
    EXPECT_EQ(reals[63], 0.0f);
    PoolVector<int> a = ints({7});
    a.resize(3);
    EXPECT_EQ(contents(a), (std::vector<int>{7, 0, 0}));
}

TEST_F(PoolVectorTest, ResizeRefusedWhileAGuardIsOpen) {
    PoolVector<int> a = ints({1, 2});
    PoolVector<int> shared = a;
    ReportCatcher reports;
    {
        PoolVector<int>::Read r = shared.read();
        // The guard is on the shared record, held through another handle.
        EXPECT_EQ(a.resize(2), ERR_LOCKED);
        EXPECT_EQ(a.resize(5), ERR_LOCKED);
        // The growing operations used to write past the end here.
        EXPECT_TRUE(a.push_back(7));
        EXPECT_EQ(a.insert(0, 7), ERR_LOCKED);
        a.append_array(ints({5, 6}));
        EXPECT_EQ(r[0], 1);
    }
    EXPECT_TRUE(reports.has_message_containing("Can't resize PoolVector if locked."));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(a.resize(-1), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(reports.has_message_containing("Size of PoolVector cannot be negative."));
}

TEST_F(PoolVectorTest, EditingOperations) {
    PoolVector<int> a = ints({1, 2, 3});
    EXPECT_EQ(a.insert(3, 4), OK); // at size: appends
    EXPECT_EQ(a.insert(0, 0), OK);
    {
        ReportCatcher reports;
        EXPECT_EQ(a.insert(6, 9), ERR_INVALID_PARAMETER);
        a.remove(5);
        a.set(-1, 9);
        EXPECT_EQ(a[7], 0); // a bad read is reported and gives a default element
        EXPECT_EQ(reports.count(), 4u);
    }
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3, 4}));
    a.remove(0);
    a.invert();
    EXPECT_EQ(contents(a), (std::vector<int>{4, 3, 2, 1}));
    a.sort();
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4}));
    a.append_array(a); // doubles
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    a.push_back(a[0]);
    EXPECT_EQ(a.size(), 9);
    a.fill(5);
    EXPECT_EQ(a.count(5), 9);
}

TEST_F(PoolVectorTest, Search) {
    PoolVector<int> a = ints({7, 8, 7, 9});
    EXPECT_EQ(a.find(7, 1), 2);
    EXPECT_EQ(a.find(9, -1), -1);
    EXPECT_EQ(a.rfind(7, -1), 2);
    EXPECT_EQ(a.rfind(9, 10), 3);
    EXPECT_EQ(a.rfind(9, -10), 3);
    EXPECT_EQ(PoolVector<int>().rfind(1), -1);
    EXPECT_TRUE(a.has(8));
    PoolVector<float> nan;
    nan.push_back(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(nan.has(nan[0]));
}

TEST_F(PoolVectorTest, SubarrayAndJoin) {
    PoolVector<int> a = ints({1, 2, 3, 4});
    EXPECT_EQ(contents(a.subarray(-1, -1)), (std::vector<int>{4}));
    EXPECT_EQ(contents(a.subarray(1, 2)), (std::vector<int>{2, 3}));
    ReportCatcher reports;
    EXPECT_EQ(a.subarray(2, 1).size(), 0);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(a.subarray(0, 4).size(), 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Index p_to = 4 is out of bounds (size() = 4).");

    PoolVector<String> words;
    EXPECT_EQ(u8(words.join(", ")), "");
    words.push_back("a");
    words.push_back("b");
    EXPECT_EQ(u8(words.join(", ")), "a, b");
    EXPECT_EQ(u8(words.join("")), "ab");
}

TEST_F(PoolVectorTest, ExhaustedPool) {
    PoolVector<int> shared = ints({1, 2, 3});
    PoolVector<int> other = shared;
    {
        PoolExhauster hold;
        ReportCatcher reports;
        PoolVector<int> fresh;
        EXPECT_EQ(fresh.resize(4), ERR_OUT_OF_MEMORY);
        EXPECT_TRUE(fresh.empty());
        EXPECT_TRUE(reports.has_message_containing("All memory pool allocations are in use."));

        // A failed copy on write must not write into the record the other handle shares.
        other.set(0, 100);
        other.push_back(4);
        other.fill(0);
        other.invert();
        other.remove(0);
        EXPECT_EQ(other.insert(0, 5), ERR_OUT_OF_MEMORY);
        other.sort();
        EXPECT_EQ(other.write().ptr(), nullptr);
        EXPECT_TRUE(reports.has_message_containing("All memory pool allocations are in use, can't COW."));
        EXPECT_EQ(contents(shared), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(contents(other), (std::vector<int>{1, 2, 3}));
    }
    // Records came back: the vector can be made private again.
    other.set(0, 100);
    EXPECT_EQ(contents(other), (std::vector<int>{100, 2, 3}));
    EXPECT_EQ(contents(shared), (std::vector<int>{1, 2, 3}));
}

TEST_F(PoolVectorTest, StringElementsShareTextAndAreReleased) {
    PoolVector<String> a;
    a.push_back("text");
    uint32_t used = MemoryPool::allocs_used;
    {
        PoolVector<String> b = a;
        b.set(0, "other");
        EXPECT_EQ(MemoryPool::allocs_used, used + 1);
    }
    EXPECT_EQ(MemoryPool::allocs_used, used);
    EXPECT_EQ(u8(a[0]), "text");
}

} // namespace
