#include "core/cowdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/vector.h"
#include "tests/core/report_catcher.h"

using orvik::test::ReportCatcher;

namespace {

template <class T>
std::vector<T> items(const Vector<T>& p_v) {
    return std::vector<T>(p_v.ptr(), p_v.ptr() + p_v.size());
}

template <class T>
uint32_t refcount_of(const Vector<T>& p_v) {
    return reinterpret_cast<const uint32_t*>(p_v.ptr())[-2];
}

template <class T>
uint64_t capacity_of(const Vector<T>& p_v) {
    uint64_t size;
    memcpy(&size, reinterpret_cast<const uint8_t*>(p_v.ptr()) - 16, 8);
    return size;
}

// An 8-byte element with a constructor and a destructor that are counted.
struct CowCounted {
    static int constructed;
    static int destroyed;
    int64_t value = 0;
    CowCounted() { constructed++; }
    CowCounted(const CowCounted& p_o) : value(p_o.value) { constructed++; }
    CowCounted& operator=(const CowCounted&) = default;
    ~CowCounted() { destroyed++; }
    bool operator==(const CowCounted& p_o) const { return value == p_o.value; }
};
int CowCounted::constructed = 0;
int CowCounted::destroyed = 0;

TEST(CowData, ResizeKeepsSharingOnlyForTheSameSize) {
    Vector<int> a = {1, 2, 3};
    Vector<int> b = a;
    EXPECT_EQ(a.ptr(), b.ptr());
    EXPECT_EQ(refcount_of(a), 2u);
    EXPECT_EQ(b.resize(3), OK);
    EXPECT_EQ(a.ptr(), b.ptr());
    EXPECT_EQ(b.resize(2), OK);
    EXPECT_NE(a.ptr(), b.ptr());
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(refcount_of(a), 1u);

    EXPECT_EQ(b.resize(0), OK);
    EXPECT_EQ(b.ptr(), nullptr);
    EXPECT_EQ(Vector<int>().size(), 0);
    EXPECT_TRUE(b.empty());
}

TEST(CowData, WriteThroughWriterUnsharesOnlyTheWriter) {
    Vector<int> a = {1, 2, 3};
    Vector<int> b;
    b = a;
    b.writer[0] = 9;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(refcount_of(a), 1u);
    EXPECT_EQ(refcount_of(b), 1u);
}

TEST(CowData, AShareAtAFullCountTakesAPrivateCopy) {
    Vector<CowCounted> a;
    a.resize(2);
    a.writer[1].value = 7;
    uint32_t* count = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(a.ptr())) - 2;
    *count = UINT32_MAX; // as if four billion holders shared it
    {
        Vector<CowCounted> b = a;
        EXPECT_NE(b.ptr(), a.ptr());
        EXPECT_EQ(refcount_of(b), 1u);
        EXPECT_EQ(b[1].value, 7);
        EXPECT_EQ(*count, UINT32_MAX);
    }
    *count = 1; // hand the block back to its one real holder
}

TEST(CowData, CapacityIsThePowerOfTwoOfTheByteSize) {
    CowCounted::constructed = CowCounted::destroyed = 0;
    {
        Vector<CowCounted> v;
        v.push_back(CowCounted());
        EXPECT_EQ(capacity_of(v), 8u);
        ASSERT_EQ(v.resize(5), OK);
        EXPECT_EQ(capacity_of(v), 64u);
        const CowCounted* block = v.ptr();
        int before = CowCounted::constructed;
        ASSERT_EQ(v.resize(8), OK);
        EXPECT_EQ(v.ptr(), block); // same capacity: no reallocation
        EXPECT_EQ(CowCounted::constructed - before, 3);
        ASSERT_EQ(v.resize(9), OK);
        EXPECT_EQ(capacity_of(v), 128u);
        ASSERT_EQ(v.resize(3), OK);
        EXPECT_EQ(capacity_of(v), 32u);
    }
    EXPECT_EQ(CowCounted::constructed, CowCounted::destroyed);

    Vector<uint8_t> bytes;
    bytes.push_back(1);
    EXPECT_EQ(capacity_of(bytes), 1u);
    bytes.push_back(2);
    bytes.push_back(3);
    EXPECT_EQ(capacity_of(bytes), 4u);
}

TEST(CowData, SharedNonTrivialElementsAreCopiedOnceAndDestroyedOnce) {
    CowCounted::constructed = CowCounted::destroyed = 0;
    {
        Vector<CowCounted> a;
        a.resize(4);
        Vector<CowCounted> b = a;
        EXPECT_EQ(CowCounted::constructed, 4);
        b.writer[1].value = 5;
        EXPECT_EQ(CowCounted::constructed, 8);
        EXPECT_EQ(a[1].value, 0);
        b.remove(0);
        EXPECT_EQ(b[0].value, 5);
        EXPECT_EQ(b.find(CowCounted()), 1);
    }
    EXPECT_EQ(CowCounted::constructed, CowCounted::destroyed);
}

TEST(CowData, InsertRemoveFindAndTheirIndexReports) {
    ReportCatcher catcher;
    Vector<int> v = {1, 2, 3};
    EXPECT_EQ(v.insert(3, 4), OK); // at size: appends
    EXPECT_EQ(v.insert(0, 0), OK);
    EXPECT_EQ(v.insert(6, 9), ERR_INVALID_PARAMETER);
    EXPECT_EQ(catcher.last().error, "Index p_pos = 6 is out of bounds (size() + 1 = 6).");
    EXPECT_EQ(catcher.last().function, "insert");
    EXPECT_EQ(catcher.last().file, "core/cowdata.h");
    EXPECT_EQ(items(v), (std::vector<int>{0, 1, 2, 3, 4}));

    v.remove(-1);
    EXPECT_EQ(catcher.last().error, "Index p_index = -1 is out of bounds (size() = 5).");
    v.remove(2);
    EXPECT_EQ(items(v), (std::vector<int>{0, 1, 3, 4}));

    EXPECT_EQ(v.find(3), 2);
    EXPECT_EQ(v.find(3, 3), -1);
    EXPECT_EQ(v.find(0, -1), -1);
    EXPECT_EQ(v.find(7), -1);
    v.erase(1);
    v.erase(42);
    EXPECT_EQ(items(v), (std::vector<int>{0, 3, 4}));

    // Inserting an element of the array itself while it grows.
    Vector<int> w = {5};
    w.insert(0, w[0]);
    EXPECT_EQ(items(w), (std::vector<int>{5, 5}));
    EXPECT_EQ(catcher.count(), 2u);
}

TEST(CowData, NegativeAndOversizedResizesAreRefusedBeforeAllocating) {
    ReportCatcher catcher;
    Vector<int64_t> v = {1, 2};
    uint64_t allocs = Memory::alloc_count.load();
    EXPECT_EQ(v.resize(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(catcher.last().error, "Condition \"p_size < 0\" is true. Returned: ERR_INVALID_PARAMETER");
    // 2^28 eight-byte elements are 2^31 bytes: past the 32-bit capacity arithmetic.
    EXPECT_EQ(v.resize(1 << 28), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(v.resize(0x7FFFFFFF), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(Memory::alloc_count.load(), allocs);
    EXPECT_EQ(items(v), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(catcher.count(), 3u);
    EXPECT_TRUE(v.push_back(3) == false);
}

#if defined(__SANITIZE_ADDRESS__)
// This binary's allocator gives null above 512 MiB (see asan_options.cpp), so
// a failing allocation can be provoked cheaply.
TEST(CowData, FailedGrowLeavesTheArrayAsItWas) {
    ReportCatcher catcher;
    Vector<int64_t> big;
    EXPECT_EQ(big.resize(1 << 27), ERR_OUT_OF_MEMORY); // 1 GiB
    EXPECT_EQ(catcher.last().error, "Condition \"!ptr\" is true. Returned: ERR_OUT_OF_MEMORY");
    EXPECT_TRUE(big.empty());

    ASSERT_EQ(big.resize(1 << 25), OK); // 256 MiB: the next grow needs 512 MiB
    big.writer[0] = 7;
    const int64_t* block = big.ptr();
    EXPECT_EQ(big.insert(0, 1), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(big.size(), 1 << 25);
    EXPECT_EQ(big.ptr(), block);
    EXPECT_EQ(big[0], 7);
    EXPECT_TRUE(big.push_back(1));
    EXPECT_TRUE(catcher.has_error("Condition \"err\" is true. Returned: true"));
    EXPECT_EQ(big.size(), 1 << 25);
}
#endif

TEST(Vector, InvertAppendAndSort) {
    Vector<int> v = {1, 2, 3, 4, 5};
    v.invert();
    EXPECT_EQ(items(v), (std::vector<int>{5, 4, 3, 2, 1}));
    Vector<int> shared = v;
    v.sort();
    EXPECT_EQ(items(v), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(items(shared), (std::vector<int>{5, 4, 3, 2, 1}));

    v.append_array(Vector<int>());
    v.append_array(Vector<int>{6, 7});
    EXPECT_EQ(items(v), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    struct Greater {
        bool operator()(int a, int b) const { return a > b; }
    };
    v.sort_custom<Greater>();
    EXPECT_EQ(items(v), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
}

TEST(VectorDeathTest, BadIndexIsFatal) {
    Vector<int> v = {1};
    EXPECT_DEATH(v.writer[1] = 0, "FATAL: Index p_index = 1 is out of bounds");
    EXPECT_DEATH((void)v.get(-1), "FATAL: Index p_index = -1");
}

} // namespace

namespace {

// Holders of one block on several threads: copies and releases only touch
// the atomic count, and the block survives until the last holder goes.
TEST(CowData, SharingAcrossThreadsKeepsTheCountExact) {
    Vector<int> source = {1, 2, 3};
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&source, t] {
            for (int i = 0; i < ROUNDS; i++) {
                Vector<int> copy = source;
                if (i % 100 == t) copy.writer[0] = i; // a private copy now and then
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(refcount_of(source), 1u);
    EXPECT_EQ(items(source), (std::vector<int>{1, 2, 3}));
}

} // namespace
