#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/core/report_catcher.h"

using orvik::test::ReportCatcher;

namespace {

uint64_t header_word(void* p_payload, int p_offset) {
    uint64_t v;
    memcpy(&v, static_cast<uint8_t*>(p_payload) + p_offset, sizeof(v));
    return v;
}

TEST(Memory, PaddedHeaderHoldsSizeAndKeepsOwnerBytesAcrossRealloc) {
    void* p = Memory::alloc_static(100, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(header_word(p, -16), 100u);
    uint64_t owner = 0x1122334455667788ull;
    memcpy(static_cast<uint8_t*>(p) - 8, &owner, 8);
    memset(p, 0xAB, 100);

    p = Memory::realloc_static(p, 200, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(header_word(p, -16), 200u);
    EXPECT_EQ(header_word(p, -8), owner);
    EXPECT_EQ(static_cast<uint8_t*>(p)[99], 0xAB);
    Memory::free_static(p, true);
}

TEST(Memory, CountsAllocationsButNotReallocations) {
    uint64_t before = Memory::alloc_count.load();
    void* a = Memory::realloc_static(nullptr, 8, false);
    void* b = Memory::alloc_static(8, true);
    EXPECT_EQ(Memory::alloc_count.load(), before + 2);
    a = Memory::realloc_static(a, 64, false);
    EXPECT_EQ(Memory::alloc_count.load(), before + 2);
    EXPECT_EQ(Memory::realloc_static(b, 0, true), nullptr); // releases, count unchanged
    EXPECT_EQ(Memory::alloc_count.load(), before + 2);
    Memory::free_static(a, false);
    EXPECT_EQ(Memory::alloc_count.load(), before + 1);
}

TEST(Memory, ReallocToZeroWithoutPadIsSilent) {
    ReportCatcher catcher;
    void* p = Memory::alloc_static(16, false);
    EXPECT_EQ(Memory::realloc_static(p, 0, false), nullptr);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST(Memory, FreeingNullReportsAndChangesNothing) {
    ReportCatcher catcher;
    uint64_t before = Memory::alloc_count.load();
    Memory::free_static(nullptr, false);
    Memory::free_static(nullptr, true);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.last().error, "Condition \"p_ptr == nullptr\" is true.");
    EXPECT_EQ(catcher.last().function, "free_static");
    EXPECT_EQ(catcher.last().file, "core/os/memory.cpp");
    EXPECT_EQ(Memory::alloc_count.load(), before);
}

TEST(Memory, QueriesReportNoAccounts) {
    void* p = Memory::alloc_static(1000);
    EXPECT_EQ(Memory::get_mem_available(), 18446744073709551615ull);
    EXPECT_EQ(Memory::get_mem_usage(), 0u);
    EXPECT_EQ(Memory::get_mem_max_usage(), 0u);
    Memory::free_static(p);
}

TEST(Memory, GlobalNilPointsAtItself) {
    _GlobalNil& nil = _GlobalNilClass::_nil;
    EXPECT_EQ(nil.color, 1);
    EXPECT_EQ(nil.left, &nil);
    EXPECT_EQ(nil.right, &nil);
    EXPECT_EQ(nil.parent, &nil);
}

struct Tracked {
    static std::vector<int>* log;
    static int next_id;
    int id;
    Tracked() : id(next_id++) { log->push_back(id); }
    ~Tracked() { log->push_back(-id - 1); }
};
std::vector<int>* Tracked::log = nullptr;
int Tracked::next_id = 0;

TEST(Memory, ArraysStoreTheirCountAndConstructAndDestroyInOrder) {
    std::vector<int> log;
    Tracked::log = &log;
    Tracked::next_id = 0;

    EXPECT_EQ(memnew_arr(Tracked, 0), nullptr);
    EXPECT_TRUE(log.empty());

    Tracked* arr = memnew_arr(Tracked, 27);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(memarr_len(arr), 27u);
    EXPECT_EQ(header_word(arr, -8), 27u);
    ASSERT_EQ(log.size(), 27u);
    for (int i = 0; i < 27; i++) EXPECT_EQ(log[i], i);

    log.clear();
    memdelete_arr(arr);
    ASSERT_EQ(log.size(), 27u);
    for (int i = 0; i < 27; i++) EXPECT_EQ(log[i], -i - 1); // element 0 first
}

TEST(Memory, ArrayWhoseByteSizeWrapsIsRefused) {
    ReportCatcher catcher;
    uint64_t before = Memory::alloc_count.load();
    EXPECT_EQ(memnew_arr(uint64_t, SIZE_MAX / 4), nullptr);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(Memory::alloc_count.load(), before);
}

TEST(Memory, MemnewAndMemdeleteRunConstructorAndDestructor) {
    std::vector<int> log;
    Tracked::log = &log;
    Tracked::next_id = 7;
    Tracked* t = memnew(Tracked);
    EXPECT_EQ(t->id, 7);
    memdelete(t);
    EXPECT_EQ(log, (std::vector<int>{7, -8}));

    int* n = memnew(int(5));
    EXPECT_EQ(*n, 5);
    memdelete(n);

    Tracked* a = memnew_allocator(Tracked, DefaultAllocator);
    memdelete_allocator<Tracked, DefaultAllocator>(a);
    EXPECT_EQ(log.size(), 4u);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace {

// This binary's allocator gives null above 512 MiB (see asan_options.cpp).
constexpr size_t TOO_BIG = size_t(1) << 30;

TEST(Memory, FailedAllocationsReportAndGiveNull) {
    ReportCatcher catcher;
    uint64_t before = Memory::alloc_count.load();
    EXPECT_EQ(Memory::alloc_static(TOO_BIG, true), nullptr);
    EXPECT_EQ(catcher.last().error, "Condition \"!mem\" is true. Returned: nullptr");
    EXPECT_EQ(catcher.last().function, "alloc_static");

    void* padded = Memory::alloc_static(64, true);
    memset(padded, 7, 64);
    EXPECT_EQ(Memory::realloc_static(padded, TOO_BIG, true), nullptr);
    EXPECT_EQ(catcher.last().function, "realloc_static");
    EXPECT_EQ(header_word(padded, -16), 64u); // the old block is untouched
    EXPECT_EQ(static_cast<uint8_t*>(padded)[63], 7);
    Memory::free_static(padded, true);

    void* plain = Memory::alloc_static(64, false);
    EXPECT_EQ(Memory::realloc_static(plain, TOO_BIG, false), nullptr);
    EXPECT_EQ(catcher.last().error, "Condition \"mem == nullptr && p_bytes > 0\" is true. Returned: nullptr");
    Memory::free_static(plain, false);
    EXPECT_EQ(Memory::alloc_count.load(), before);
}

struct Enormous {
    static bool constructed;
    char bytes[TOO_BIG];
    Enormous() { constructed = true; }
};
bool Enormous::constructed = false;

TEST(Memory, MemnewOfAFailedAllocationRunsNoConstructor) {
    ReportCatcher catcher;
    Enormous* e = memnew(Enormous);
    EXPECT_EQ(e, nullptr);
    EXPECT_FALSE(Enormous::constructed);
    EXPECT_EQ(catcher.count(), 1u);
}

} // namespace
#endif
