// Arrays and dictionaries that hold themselves while their holder count is
// at its limit: a share is refused, and every handle stays usable.

#include <gtest/gtest.h>

#include <atomic>

#include "core/array.h"
#include "core/dictionary.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;

class SharedCountLimitTest : public orvik::test::VariantTestBase {};

// The shared record of an array or a dictionary starts with its holder
// count; setting it stands in for four thousand million holders.
std::atomic<uint32_t>& holder_count(const void* p_record) {
    return *static_cast<std::atomic<uint32_t>*>(const_cast<void*>(p_record));
}

TEST_F(SharedCountLimitTest, ArrayHoldingItself) {
    Array a;
    a.push_back(1);
    a.push_back(a);
    std::atomic<uint32_t>& count = holder_count(a.id());
    ASSERT_EQ(count.load(), 2u);
    const uint32_t hash = a.hash();
    count.store(UINT32_MAX);
    {
        ReportCatcher reports;
        EXPECT_EQ(a.hash(), hash);
        const Variant& inner = a[1];
        EXPECT_EQ(inner.hash(), hash);
        EXPECT_TRUE(inner.hash_compare(inner));
        EXPECT_TRUE(a.deep_equal(a));

        // A refused share leaves the new handle a usable list of its own.
        Array copy(a);
        EXPECT_NE(copy.id(), a.id());
        copy.push_back(3);
        EXPECT_EQ(copy.size(), 1);
        Variant held = a;
        EXPECT_EQ(Array(held).size(), 0);
        EXPECT_FALSE(inner == held);
        EXPECT_FALSE(inner.hash_compare(held));

        Array shallow = a.duplicate();
        ASSERT_EQ(shallow.size(), 2);
        EXPECT_EQ(int(shallow[0]), 1);
        EXPECT_EQ(Array(shallow[1]).size(), 0); // its share of the list was refused too
        Array deep = inner.duplicate(true);
        EXPECT_EQ(deep.size(), 2);
        EXPECT_NE(deep.id(), a.id());

        // Assignment that cannot share keeps the list it had.
        Array other;
        other.push_back(7);
        other = a;
        EXPECT_EQ(other.size(), 1);

        EXPECT_GT(reports.count(), 0u);
        EXPECT_EQ(count.load(), UINT32_MAX); // refusing never moved the count
    }
    count.store(2);
    a.clear(); // breaks the cycle, so the last handle frees the list
}

TEST_F(SharedCountLimitTest, DictionaryHoldingItself) {
    Dictionary d;
    d["n"] = 1;
    d["self"] = d;
    std::atomic<uint32_t>& count = holder_count(d.id());
    ASSERT_EQ(count.load(), 2u);
    const uint32_t hash = d.hash();
    count.store(UINT32_MAX);
    {
        ReportCatcher reports;
        EXPECT_EQ(d.hash(), hash);
        const Variant& inner = *d.getptr("self");
        EXPECT_EQ(inner.hash(), hash);
        EXPECT_TRUE(inner.hash_compare(inner));
        EXPECT_TRUE(inner == inner);
        EXPECT_TRUE(d.deep_equal(d));

        Dictionary copy(d);
        EXPECT_NE(copy.id(), d.id());
        copy[1] = 2;
        EXPECT_EQ(copy.size(), 1);
        Variant held = d;
        EXPECT_EQ(Dictionary(held).size(), 0);
        EXPECT_TRUE(Dictionary(held).deep_equal(Dictionary()));

        Dictionary shallow = d.duplicate();
        ASSERT_EQ(shallow.size(), 2);
        EXPECT_EQ(Dictionary(shallow["self"]).size(), 0);
        Dictionary deep = inner.duplicate(true);
        EXPECT_EQ(deep.size(), 2);
        EXPECT_NE(deep.id(), d.id());

        Dictionary other;
        other[7] = 7;
        other = d;
        EXPECT_EQ(other.size(), 1);

        EXPECT_GT(reports.count(), 0u);
        EXPECT_EQ(count.load(), UINT32_MAX);
    }
    count.store(2);
    d.clear();
}

} // namespace
