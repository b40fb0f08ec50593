#include "core/local_vector.h"
#include "core/paged_allocator.h"
#include "core/pooled_list.h"
#include "core/self_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/report_catcher.h"

namespace {

template <typename T, typename U>
std::vector<T> items(const LocalVector<T, U>& p_v) {
    std::vector<T> out;
    for (U i = 0; i < p_v.size(); i++) out.push_back(p_v[i]);
    return out;
}

TEST(LocalVector, CapacityDoublesAndNeverShrinks) {
    LocalVector<int> v;
    std::vector<uint32_t> caps;
    for (int i = 0; i < 5; i++) {
        v.push_back(i);
        caps.push_back(v.get_capacity());
    }
    EXPECT_EQ(caps, (std::vector<uint32_t>{1, 2, 4, 4, 8}));

    LocalVector<std::string> s;
    s.resize(5);
    EXPECT_EQ(s.get_capacity(), 8u);
    EXPECT_EQ(s[4], "");
    s.resize(0);
    EXPECT_EQ(s.get_capacity(), 8u);
}

TEST(LocalVector, RemoveKeepsOrderRemoveUnorderedSwapsLast) {
    LocalVector<std::string> v{"a", "b", "c"};
    LocalVector<std::string> w = v;
    v.remove(0);
    EXPECT_EQ(items(v), (std::vector<std::string>{"b", "c"}));
    w.remove_unordered(0);
    EXPECT_EQ(items(w), (std::vector<std::string>{"c", "b"}));

    orvik::test::ReportCatcher reports;
    w.remove(2);
    w.remove_unordered(7);
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(items(w), (std::vector<std::string>{"c", "b"}));

    LocalVectori<int> signed_v;
    signed_v.push_back(1);
    signed_v.remove(-1); // a negative index is reported too
    EXPECT_EQ(reports.count(), 3u);
    EXPECT_EQ(signed_v.size(), 1);
}

TEST(PooledList, FreedIdsAreReusedLastFreedFirst) {
    PooledList<int> pool;
    uint32_t a, b, c;
    *pool.request(a) = 1;
    *pool.request(b) = 2;
    pool.free(a);
    pool.request(c);
    EXPECT_EQ(c, a);
    EXPECT_EQ(pool.used_count(), 2u);
    EXPECT_EQ(pool.reserved_count(), 2u);

    orvik::test::ReportCatcher reports;
    pool.free(5); // out of range: no change
    EXPECT_EQ(pool.used_count(), 2u);
    EXPECT_EQ(reports.count(), 1u);
}

TEST(TrackedPooledList, ActiveIdsStayDense) {
    TrackedPooledList<int> pool;
    uint32_t id;
    for (int i = 0; i < 3; i++) pool.request(id);
    pool.free(0);
    ASSERT_EQ(pool.active_count(), 2u);
    EXPECT_EQ(pool.active_id(0), 2u);
    EXPECT_EQ(pool.active_id(1), 1u);
    EXPECT_EQ(pool.id_slot(0), uint32_t(-1));
    EXPECT_EQ(pool.id_slot(2), 0u);

    // A second free of the same id is refused instead of unlisting another id.
    orvik::test::ReportCatcher reports;
    pool.free(0);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(pool.active_count(), 2u);
    EXPECT_EQ(pool.used_count(), 2u);
}

struct LiveCounted {
    static inline int live = 0;
    int value = 7;
    LiveCounted() { live++; }
    ~LiveCounted() { live--; }
};

TEST(PagedAllocator, ReusesFreedObjectsAndChecksLeaks) {
    orvik::test::ReportCatcher reports;
    {
        PagedAllocator<LiveCounted> alloc(4);
        LiveCounted* first = alloc.alloc();
        LiveCounted* second = alloc.alloc();
        EXPECT_EQ(second + 1, first); // the first alloc hands out the page's last object
        EXPECT_EQ(alloc.get_pages_allocated(), 1u);
        EXPECT_EQ(LiveCounted::live, 2);
        alloc.free(second);
        EXPECT_EQ(alloc.alloc(), second);
        std::vector<LiveCounted*> more;
        for (int i = 0; i < 3; i++) more.push_back(alloc.alloc());
        EXPECT_EQ(alloc.get_pages_allocated(), 2u);
        for (LiveCounted* c : more) alloc.free(c);
        alloc.free(first);
        alloc.free(second);
        EXPECT_EQ(LiveCounted::live, 0);
        // One free too many would write past the free stack: refused.
        alloc.free(second);
        EXPECT_EQ(reports.count(), 1u);
    }
    EXPECT_EQ(reports.count(), 1u);
}

struct ListNode {
    SelfList<ListNode> link{this};
    int id;
    explicit ListNode(int p_id) : id(p_id) {}
};

std::vector<int> ids(SelfList<ListNode>::List& p_list) {
    std::vector<int> out;
    for (SelfList<ListNode>* l = p_list.first(); l; l = l->next()) out.push_back(l->object()->id);
    return out;
}

TEST(SelfList, AddRemoveAndDestruction) {
    SelfList<ListNode>::List list;
    ListNode a(1), b(2), c(3);
    list.add(&a.link);
    list.add(&b.link);
    list.add_last(&c.link);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1, 3}));

    orvik::test::ReportCatcher reports;
    list.add(&a.link); // already listed
    SelfList<ListNode>::List other;
    other.remove(&a.link); // not in that list
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1, 3}));

    {
        ListNode d(4);
        list.add_last(&d.link);
        EXPECT_EQ(ids(list), (std::vector<int>{2, 1, 3, 4}));
    }
    EXPECT_EQ(ids(list), (std::vector<int>{2, 1, 3}));
    list.remove(&b.link);
    list.remove(&c.link);
    list.remove(&a.link);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_FALSE(a.link.is_listed());
}

} // namespace

#include "core/ring_buffer.h"
#include "core/vmap.h"
#include "core/vset.h"

namespace {

TEST(VMap, SortedInsertLookupAndErase) {
    // Copy-on-write blocks move their elements bytewise when they grow, so
    // the element types are engine-style (relocatable) ones.
    VMap<int, int> map;
    EXPECT_EQ(map.insert(5, 50), 0);
    EXPECT_EQ(map.insert(1, 10), 0);
    EXPECT_EQ(map.insert(3, 30), 1);
    EXPECT_EQ(map.find(5), 2);
    EXPECT_EQ(map.insert(3, 33), 1); // replaces in place
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map.value_at(1), 33);
    EXPECT_EQ(map.find(4), -1);
    EXPECT_FALSE(map.has(4));

    VMap<int, int> shared = map; // copy-on-write
    map[4] = 40;
    map.erase(1);
    EXPECT_EQ(map.key_at(0), 3);
    EXPECT_EQ(map.key_at(1), 4);
    EXPECT_EQ(shared.size(), 3);
    EXPECT_EQ(shared.key_at(0), 1);

    VSet<int> set;
    for (int v : {4, 2, 9, 2}) set.insert(v);
    EXPECT_EQ(set.size(), 3);
    EXPECT_EQ(set[0], 2);
    EXPECT_EQ(set[2], 9);
    set.erase(4);
    EXPECT_FALSE(set.has(4));
    EXPECT_EQ(set.find(9), 1);
}

TEST(RingBuffer, KeepsOneSlotFreeAndGrowsAcrossTheWrap) {
    RingBuffer<int> rb(2);
    EXPECT_EQ(rb.size(), 4);
    EXPECT_EQ(rb.space_left(), 3);
    EXPECT_EQ(rb.write(1), OK);
    EXPECT_EQ(rb.write(2), OK);
    EXPECT_EQ(rb.write(3), OK);
    orvik::test::ReportCatcher reports;
    EXPECT_EQ(rb.write(4), FAILED);
    EXPECT_EQ(reports.last().error, "Condition \"space_left() < 1\" is true. Returned: FAILED");

    int out[8];
    EXPECT_EQ(rb.read(out, 2), 2);
    const int more[] = {4, 5};
    EXPECT_EQ(rb.write(more, 2), 2); // wraps past the end
    EXPECT_EQ(rb.data_left(), 3);
    rb.resize(3);
    EXPECT_EQ(rb.size(), 8);
    EXPECT_EQ(rb.data_left(), 3);
    EXPECT_EQ(rb.read(out, 8), 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(rb.skip_read(5), 0);
}

} // namespace
