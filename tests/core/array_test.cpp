#include "core/array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <vector>

#include "core/math/math_funcs.h"
#include "core/object.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class ArrayTest : public orvik::test::VariantTestBase {};

Array int_array(std::initializer_list<int> p_values) {
    Array a;
    for (int x : p_values) a.push_back(x);
    return a;
}

std::string array_text(const Array& p_array) { return u8(Variant(p_array)); }

bool reported(const ReportCatcher& p_reports, const std::string& p_text) {
    return p_reports.has_message_containing(p_text) || p_reports.has_error(p_text);
}

// Compares with the method `greater` (descending order) and counts calls.
class Sorter : public Object {
public:
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        if (p_method == "greater" && p_argcount == 2) {
            r_error.error = Variant::CallError::CALL_OK;
            return int(*p_args[0]) > int(*p_args[1]);
        }
        return Object::call(p_method, p_args, p_argcount, r_error);
    }
};

TEST_F(ArrayTest, HandlesShareOneList) {
    Array a = int_array({1});
    Array b = a;
    b.push_back(2);
    EXPECT_EQ(a.size(), 2);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.id(), b.id());
    a = a;
    a = b;
    Array c = a.duplicate();
    EXPECT_FALSE(c == a);
    EXPECT_TRUE(c.deep_equal(a));

    Array outer;
    outer.push_back(a);
    EXPECT_TRUE(Array(outer.duplicate(false)[0]) == a);
    EXPECT_FALSE(Array(outer.duplicate(true)[0]) == a);
}

TEST_F(ArrayTest, Slice) {
    const Array a = int_array({0, 1, 2, 3, 4});
    struct Case {
        int begin, end, step;
        const char* expected;
    } cases[] = {
        {1, 3, 1, "[1, 2, 3]"},       {3, 1, -1, "[3, 2, 1]"},   {0, 4, 2, "[0, 2, 4]"},
        {-1, 0, -1, "[4, 3, 2, 1, 0]"}, {0, -1, 1, "[0, 1, 2, 3, 4]"}, {3, 1, 1, "[]"},
        {5, 9, 1, "[]"},              {-9, 1, 1, "[0, 1]"},      {0, 4, 3, "[0, 3]"},
        // Bounds and steps at the ends of the 32-bit range used to overflow
        // and write outside the new array.
        {0, INT_MAX, INT_MAX, "[0]"}, {INT_MIN, INT_MAX, 1, "[0, 1, 2, 3, 4]"},
        {4, INT_MIN, INT_MIN, "[4]"}, {-1, 0, -INT_MAX, "[4]"},   {INT_MAX - 1, 0, -2, "[4, 2, 0]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(array_text(a.slice(c.begin, c.end, c.step)), c.expected) << c.begin << " " << c.end << " " << c.step;
    }
    ReportCatcher reports;
    EXPECT_EQ(a.slice(0, 4, 0).size(), 0);
    EXPECT_TRUE(reports.has_message_containing("Array slice step size cannot be zero."));

    Array nested;
    nested.push_back(a);
    EXPECT_FALSE(Array(nested.slice(0, 0, 1, true)[0]) == a);
    EXPECT_TRUE(Array(nested.slice(0, 0, 1, false)[0]) == a);
}

TEST_F(ArrayTest, SearchAndRemoval) {
    Array a = int_array({5, 6, 7, 6, 8});
    EXPECT_EQ(a.find(8, -1), -1);
    EXPECT_EQ(a.rfind(8, -1), 4);
    EXPECT_EQ(a.rfind(6, -100), 3);
    EXPECT_EQ(a.rfind(6, 10), 3);
    EXPECT_EQ(a.find_last(6), 3);
    EXPECT_EQ(a.count(6), 2);
    EXPECT_TRUE(a.has(7));
    EXPECT_FALSE(a.has(7.0)); // element == value compares types too

    ReportCatcher reports;
    EXPECT_EQ(a.insert(-1, 0), ERR_INVALID_PARAMETER);
    a.remove(-1);
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(a.insert(5, 9), OK);
    EXPECT_EQ(int(a.back()), 9);

    EXPECT_EQ(int(a.pop_at(-1)), 9);
    reports.clear();
    Array three = int_array({1, 2, 3});
    EXPECT_EQ(three.pop_at(-7).get_type(), Variant::NIL);
    EXPECT_TRUE(reports.has_message_containing("The calculated index -4 is out of bounds (the array has 3 elements)."));
    EXPECT_EQ(three.size(), 3);
    reports.clear();
    Array empty;
    EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
    EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
    EXPECT_EQ(empty.front().get_type(), Variant::NIL);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reports.has_message_containing("Can't take value from empty array."));

    a.erase(6);
    EXPECT_EQ(array_text(a), "[5, 7, 6, 8]");
}

TEST_F(ArrayTest, OwnElementsAreCopiedFirst) {
    Array a = int_array({1, 2});
    a.append_array(a);
    EXPECT_EQ(array_text(a), "[1, 2, 1, 2]");
    a.push_back(a[0]);
    a.fill(a[1]);
    EXPECT_EQ(array_text(a), "[2, 2, 2, 2, 2]");
}

TEST_F(ArrayTest, UncheckedAccessOutsideIsReported) {
    Array a = int_array({1});
    ReportCatcher reports;
    EXPECT_EQ(a[5].get_type(), Variant::NIL);
    EXPECT_EQ(a.get(-1).get_type(), Variant::NIL);
    a[3] = 10; // ignored
    a.set(7, 10);
    EXPECT_EQ(reports.count(), 4u);
    EXPECT_EQ(a[5].get_type(), Variant::NIL); // the ignored write did not stick
    EXPECT_EQ(array_text(a), "[1]");
}

TEST_F(ArrayTest, BinarySearchMinMax) {
    Array a = int_array({1, 2, 2, 2, 3});
    EXPECT_EQ(a.bsearch(2, true), 1);
    EXPECT_EQ(a.bsearch(2, false), 4);
    EXPECT_EQ(Array().bsearch(2, true), 0);

    Array m;
    m.push_back(3);
    m.push_back(1.5);
    m.push_back(2);
    EXPECT_EQ(double(m.min()), 1.5);
    Array mixed = int_array({1});
    mixed.push_back("s");
    EXPECT_EQ(mixed.min().get_type(), Variant::NIL);
    Array tie = int_array({2, 5});
    tie.push_back(5.0);
    EXPECT_EQ(tie.max().get_type(), Variant::INT);
}

TEST_F(ArrayTest, SortKeepsInsideTheArrayWithoutAConsistentOrder) {
    // NaNs and values of types without an order between them give the sort
    // no consistent order; it must still stay inside the array (ASan).
    Array a;
    for (int i = 0; i < 500; i++) {
        switch (i % 4) {
            case 0: a.push_back(std::nan("")); break;
            case 1: a.push_back(500 - i); break;
            case 2: a.push_back(String("s") + itos(i)); break;
            default: a.push_back(Vector2(float(i), 0)); break;
        }
    }
    a.sort();
    EXPECT_EQ(a.size(), 500);

    Array plain = int_array({5, 3, 9, 1, 7, 2, 8, 4, 6, 0, 19, 11, 15, 13, 17, 12, 18, 14, 16, 10});
    plain.sort();
    for (int i = 0; i < plain.size(); i++) EXPECT_EQ(int(plain[i]), i);

    // Values without an order between them count as equal; short arrays keep their order.
    Array short_mixed;
    short_mixed.push_back("b");
    short_mixed.push_back(2);
    short_mixed.push_back(Color());
    short_mixed.sort();
    EXPECT_EQ(array_text(short_mixed), "[b, 2, 0,0,0,1]");
}

TEST_F(ArrayTest, SortCustom) {
    Sorter* sorter = memnew(Sorter);
    Array a = int_array({3, 1, 2});
    a.sort_custom(sorter, "greater");
    EXPECT_EQ(array_text(a), "[3, 2, 1]");
    a.sort_custom(sorter, "missing"); // every comparison false: nothing moves
    EXPECT_EQ(array_text(a), "[3, 2, 1]");
    ReportCatcher reports;
    a.sort_custom(nullptr, "greater");
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_EQ(a.bsearch_custom(2, nullptr, "greater"), 0);
    memdelete(sorter);
}

TEST_F(ArrayTest, ShuffleDrawsOneNumberPerSwap) {
    Math::seed(7);
    uint32_t before = Math::rand();
    Math::seed(7);
    Array one = int_array({1});
    one.shuffle();
    EXPECT_EQ(Math::rand(), before);

    Math::seed(7);
    Array a = int_array({1, 2, 3, 4});
    a.shuffle();
    uint32_t after_shuffle = Math::rand();
    Math::seed(7);
    for (int i = 0; i < 3; i++) Math::rand();
    EXPECT_EQ(Math::rand(), after_shuffle);
    EXPECT_EQ(a.size(), 4);
}

TEST_F(ArrayTest, HashAndDeepEqual) {
    EXPECT_EQ(Array().hash(), 177573u);
    EXPECT_EQ(int_array({1, 2}).hash(), int_array({1, 2}).hash());
    EXPECT_NE(int_array({1, 2}).hash(), int_array({2, 1}).hash());
    EXPECT_FALSE(int_array({1}).deep_equal(int_array({1, 2})));
    ReportCatcher reports;
    EXPECT_TRUE(int_array({1}).deep_equal(int_array({2}), 101));
    EXPECT_TRUE(reports.has_message_containing("Max recursion reached"));
    EXPECT_TRUE(reports.has_error("Condition \"p_recursion_count > 100\" is true. Returned: true"));
}

TEST_F(ArrayTest, DeepEqualOfSelfContainingArraysEnds) {
    // Each holds itself twice: a walk that went on past the limit would make
    // 2^100 comparisons.
    Array a;
    a.push_back(a);
    a.push_back(a);
    Array b;
    b.push_back(b);
    b.push_back(b);
    ReportCatcher reports;
    EXPECT_TRUE(a.deep_equal(b));
    EXPECT_EQ(reports.count(), 1u);
    // Values below the limit are still compared.
    Array c;
    c.push_back(c);
    c.push_back(1);
    Array d;
    d.push_back(d);
    d.push_back(2);
    EXPECT_FALSE(c.deep_equal(d));
    a.clear();
    b.clear();
    c.clear();
    d.clear();
}

TEST_F(ArrayTest, SelfContainingArraysStopAtTheDepthLimit) {
    // Twice: a walk that went on past the limit would double at every level.
    Array a = int_array({1});
    a.push_back(a);
    a.push_back(a);
    ReportCatcher reports;
    (void)a.hash();
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_TRUE(reported(reports, "Max recursion reached"));
    reports.clear();
    Array copy = a.duplicate(true);
    EXPECT_TRUE(reported(reports, "Max recursion reached"));
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(array_text(a), "[1, [...], [...]]");
    EXPECT_TRUE(Variant(a).hash_compare(Variant(a)));
    a.clear(); // break the cycle so the list can be released

    // Deep nesting without a cycle hashes and copies in full below the limit.
    Array deep;
    for (int i = 0; i < 200; i++) {
        Array outer;
        outer.push_back(deep);
        deep = outer;
    }
    reports.clear();
    EXPECT_EQ(deep.hash(), deep.duplicate(true).hash());
    EXPECT_EQ(reports.count(), 0u);
}

} // namespace
