// The built-in methods of Array and Dictionary, called by name.

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/math/math_funcs.h"
#include "core/object.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall;

Array arr(std::initializer_list<Variant> p_items) {
    Array a;
    for (const Variant& v : p_items) a.push_back(v);
    return a;
}

// A comparator that can misbehave the ways scripts can: change the array
// being sorted, or free itself.
class VcComparator : public Object {
    ORVCLASS(VcComparator, Object)

public:
    Array victim;
    bool free_self = false;
    int calls = 0;

    bool less(const Variant& p_a, const Variant& p_b) {
        calls++;
        if (victim.size()) {
            victim.clear();
            for (int i = 0; i < 50; i++) victim.push_back(i);
        }
        if (free_self) {
            free_self = false;
            memdelete(this);
            return false;
        }
        return p_a.operator int64_t() < p_b.operator int64_t();
    }

protected:
    static void _bind_methods() { ClassDB::bind_method("less", &VcComparator::less); }
};

class ArrayMethodsTest : public orvik::test::VariantMethodsTestBase {};

struct ArrayCase {
    Array self;
    const char* method;
    std::initializer_list<Variant> args;
    Variant expected;
};

void run_array_cases(std::initializer_list<ArrayCase> p_cases) {
    for (const ArrayCase& c : p_cases) {
        Variant self = c.self.duplicate();
        ReportCatcher reports;
        Variant got = vcall(self, c.method, c.args);
        const std::string what = std::string(c.method) + " on " + String(Variant(c.self)).utf8().get_data();
        EXPECT_EQ(got.get_type(), c.expected.get_type()) << what;
        EXPECT_EQ(got, c.expected) << what << " gave " << String(got).utf8().get_data();
        EXPECT_EQ(reports.count(), 0u) << what;
    }
}

} // namespace

TEST_F(ArrayMethodsTest, SearchingByValueEquality) {
    const Array a = arr({1, 2, 3, 2});
    run_array_cases({
        {arr({1, 2, 3}), "find", {2}, 1},
        {arr({1, 2, 3}), "find", {2, 2}, -1},
        {arr({1, 2, 3}), "find", {2, -1}, -1},
        {a, "rfind", {2}, 3},
        {a, "rfind", {2, 2}, 1},
        {a, "rfind", {2, -2}, 1},
        {a, "rfind", {2, -10}, 3},
        {a, "rfind", {2, 10}, 3},
        {a, "find_last", {2}, 3},
        {a, "count", {2}, 2},
        {arr({1}), "has", {1.0}, false},
        {arr({1.0}), "find", {1}, -1},
        {arr({arr({1, 2})}), "has", {arr({1, 2})}, true},
        {arr({1, 3, 3, 5}), "bsearch", {3}, 1},
        {arr({1, 3, 3, 5}), "bsearch", {3, false}, 3},
        {arr({1, 3, 3, 5}), "bsearch", {0}, 0},
        {arr({1, 3, 3, 5}), "bsearch", {9}, 4},
        {arr({}), "bsearch", {9}, 0},
        {arr({1, 2.5, 2}), "max", {}, 2.5},
        {arr({3, "a"}), "min", {}, Variant()},
        {arr({}), "max", {}, Variant()},
        {arr({"x"}), "max", {}, "x"},
        {arr({}), "hash", {}, 177573},
        {arr({3, 1, 2}), "size", {}, 3},
        {arr({}), "empty", {}, true},
    });
    Variant one = arr({1, 2}), other = arr({2, 1}), same = arr({1, 2});
    EXPECT_NE(vcall(one, "hash"), vcall(other, "hash"));
    EXPECT_EQ(vcall(one, "hash"), vcall(same, "hash"));
}

TEST_F(ArrayMethodsTest, SlicesCountBoundsFromEitherEnd) {
    const Array a = arr({0, 1, 2, 3, 4});
    run_array_cases({
        {a, "slice", {1, 3}, arr({1, 2, 3})},
        {a, "slice", {-2, -1}, arr({3, 4})},
        {a, "slice", {0, 10}, a},
        {a, "slice", {3, 1}, arr({})},
        {a, "slice", {4, 0, -1}, arr({4, 3, 2, 1, 0})},
        {a, "slice", {4, 0, -2}, arr({4, 2, 0})},
        {a, "slice", {0, 4, 3}, arr({0, 3})},
        {a, "slice", {-10, 1}, arr({0, 1})},
        {a, "slice", {5, 9}, arr({})},
        {a, "slice", {0, -6}, arr({})},
        {a, "slice", {2, -100, -1}, arr({2, 1, 0})},
    });
    Variant self = a;
    ReportCatcher reports;
    EXPECT_EQ(vcall(self, "slice", {0, 2, 0}), Variant(arr({})));
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().message, "Array slice step size cannot be zero.");
}

TEST_F(ArrayMethodsTest, ChangesAreSharedByEveryHolder) {
    Array a;
    Variant va = a;
    Variant vb = a;
    vcall(va, "push_back", {1});
    vcall(va, "append", {2});
    vcall(va, "push_front", {0});
    vcall(va, "insert", {3, 3});
    EXPECT_EQ(vb, Variant(arr({0, 1, 2, 3})));
    Variant dup = vcall(va, "duplicate");
    vcall(va, "remove", {0});
    vcall(va, "erase", {2});
    vcall(va, "erase", {42});
    EXPECT_EQ(vb, Variant(arr({1, 3})));
    EXPECT_EQ(dup, Variant(arr({0, 1, 2, 3})));
    vcall(va, "append_array", {va});
    EXPECT_EQ(vb, Variant(arr({1, 3, 1, 3})));
    vcall(va, "invert");
    EXPECT_EQ(vb, Variant(arr({3, 1, 3, 1})));
    vcall(va, "resize", {5});
    EXPECT_EQ(vb, Variant(arr({3, 1, 3, 1, Variant()})));
    vcall(va, "fill", {7});
    EXPECT_EQ(vb, Variant(arr({7, 7, 7, 7, 7})));
    vcall(va, "clear");
    EXPECT_EQ(vcall(vb, "size"), Variant(0));

    Variant c = arr({arr({1})});
    Array shallow = vcall(c, "duplicate");
    Array deep = vcall(c, "duplicate", {true});
    EXPECT_EQ(shallow[0].operator Array().id(), c.operator Array()[0].operator Array().id());
    EXPECT_NE(deep[0].operator Array().id(), c.operator Array()[0].operator Array().id());
    EXPECT_EQ(deep[0], Variant(arr({1})));
}

TEST_F(ArrayMethodsTest, PoppingAndReportedPositions) {
    Variant a = arr({1, 2, 3});
    EXPECT_EQ(vcall(a, "pop_at", {-1}), Variant(3));
    EXPECT_EQ(a, Variant(arr({1, 2})));
    EXPECT_EQ(vcall(a, "pop_front"), Variant(1));
    EXPECT_EQ(vcall(a, "pop_back"), Variant(2));
    {
        ReportCatcher reports;
        for (const char* m : {"pop_back", "pop_front"}) EXPECT_EQ(vcall(a, m).get_type(), Variant::NIL);
        EXPECT_EQ(vcall(a, "pop_at", {0}).get_type(), Variant::NIL);
        EXPECT_EQ(reports.count(), 0u);
        EXPECT_EQ(vcall(a, "front").get_type(), Variant::NIL);
        EXPECT_EQ(vcall(a, "back").get_type(), Variant::NIL);
        ASSERT_EQ(reports.count(), 2u);
        EXPECT_EQ(reports.last().message, "Can't take value from empty array.");
    }
    struct {
        const char* method;
        std::initializer_list<Variant> args;
        const char* error;
        const char* message;
    } cases[] = {
        {"pop_at", {5}, "Index p_pos = 5 is out of bounds (_p->array.size() = 3).",
         "The calculated index 5 is out of bounds (the array has 3 elements). Leaving the array untouched and "
         "returning `null`."},
        {"pop_at", {-4}, "Index p_pos = -1 is out of bounds (_p->array.size() = 3).",
         "The calculated index -1 is out of bounds (the array has 3 elements). Leaving the array untouched and "
         "returning `null`."},
        {"insert", {4, 0}, "Index p_pos = 4 is out of bounds (size() + 1 = 4).", ""},
        {"insert", {-1, 0}, "Index p_pos = -1 is out of bounds (size() + 1 = 4).", ""},
        {"remove", {-1}, "Index p_index = -1 is out of bounds (size() = 3).", ""},
        {"resize", {-1}, "Condition \"p_size < 0\" is true. Returned: ERR_INVALID_PARAMETER", ""},
    };
    for (const auto& c : cases) {
        Variant self = arr({1, 2, 3});
        ReportCatcher reports;
        EXPECT_EQ(vcall(self, c.method, c.args).get_type(), Variant::NIL) << c.method;
        EXPECT_EQ(self, Variant(arr({1, 2, 3}))) << c.method;
        ASSERT_EQ(reports.count(), 1u) << c.method;
        EXPECT_EQ(reports.last().error, c.error) << c.method;
        EXPECT_EQ(reports.last().message, c.message) << c.method;
    }
    Variant b = arr({1, 2, 3});
    vcall(b, "insert", {3, 4});
    EXPECT_EQ(b, Variant(arr({1, 2, 3, 4})));
}

TEST_F(ArrayMethodsTest, SortingAndShuffling) {
    run_array_cases({
        {arr({3, 1, 2}), "sort", {}, Variant()},
    });
    Variant a = arr({3, 1, 2});
    vcall(a, "sort");
    EXPECT_EQ(a, Variant(arr({1, 2, 3})));
    Variant s = arr({"b", "a"});
    vcall(s, "sort");
    EXPECT_EQ(s, Variant(arr({"a", "b"})));

    Variant one = arr({1});
    vcall(one, "shuffle");
    EXPECT_EQ(one, Variant(arr({1})));
    Variant x = arr({1, 2, 3, 4, 5, 6, 7, 8}), y = arr({1, 2, 3, 4, 5, 6, 7, 8});
    Math::seed(7);
    vcall(x, "shuffle");
    Math::seed(7);
    vcall(y, "shuffle");
    EXPECT_EQ(x, y);
}

TEST_F(ArrayMethodsTest, CustomSortsCallTheObject) {
    VcComparator* cmp = memnew(VcComparator);
    Variant obj = cmp;
    Variant a = arr({5, 3, 9, 1});
    vcall(a, "sort_custom", {obj, "less"});
    EXPECT_EQ(a, Variant(arr({1, 3, 5, 9})));
    EXPECT_EQ(vcall(a, "bsearch_custom", {5, obj, "less"}), Variant(2));
    EXPECT_EQ(vcall(a, "bsearch_custom", {5, obj, "less", false}), Variant(3));

    // A method the object lacks: every comparison is false, every element stays.
    Variant b = arr({4, 2, 8, 6});
    vcall(b, "sort_custom", {obj, "missing"});
    Array sorted = b.operator Array().duplicate();
    sorted.sort();
    EXPECT_EQ(Variant(sorted), Variant(arr({2, 4, 6, 8})));

    ReportCatcher reports;
    Variant c = arr({2, 1});
    vcall(c, "sort_custom", {Variant(), "less"});
    EXPECT_EQ(vcall(c, "bsearch_custom", {1, Variant(), "less"}), Variant(0));
    EXPECT_EQ(c, Variant(arr({2, 1})));
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.reports()[0].error, "Parameter \"p_obj\" is null.");
    EXPECT_EQ(reports.reports()[0].function, "sort_custom");
    EXPECT_EQ(reports.reports()[1].function, "bsearch_custom");
    memdelete(cmp);
}

TEST_F(ArrayMethodsTest, AComparatorThatChangesTheArrayOrFreesItselfCannotCorruptIt) {
    // Changing the very array while it is sorted: the sort works on its own
    // copy and stores the sorted elements back.
    VcComparator* cmp = memnew(VcComparator);
    Array list;
    for (int i = 40; i > 0; i--) list.push_back(i);
    cmp->victim = list;
    Variant self = list;
    vcall(self, "sort_custom", {Variant(cmp), "less"});
    ASSERT_EQ(list.size(), 40);
    for (int i = 0; i < 40; i++) EXPECT_EQ(list[i], Variant(i + 1));
    cmp->victim = Array();
    EXPECT_EQ(vcall(self, "bsearch_custom", {7, Variant(cmp), "less"}), Variant(6));

    // Freeing the comparator's object: the remaining comparisons are false.
    cmp->free_self = true;
    Variant obj = cmp;
    Variant other = arr({3, 2, 1, 0, 5, 4});
    vcall(other, "sort_custom", {obj, "less"});
    EXPECT_EQ(other.operator Array().size(), 6);
    EXPECT_EQ(obj.operator Object*(), nullptr);
}

TEST_F(ArrayMethodsTest, DictionaryMethods) {
    Dictionary d;
    d["a"] = 1;
    d["b"] = 2;
    Variant vd = d;
    Variant alias = d;
    EXPECT_EQ(vcall(vd, "size"), Variant(2));
    EXPECT_EQ(vcall(vd, "get", {"zz"}).get_type(), Variant::NIL);
    EXPECT_EQ(vcall(vd, "get", {"zz", 5}), Variant(5));
    EXPECT_EQ(vcall(vd, "size"), Variant(2)); // get never inserts
    EXPECT_EQ(vcall(vd, "has", {"a"}), Variant(true));
    EXPECT_EQ(vcall(vd, "has_all", {arr({})}), Variant(true));
    Variant empty = Dictionary();
    EXPECT_EQ(vcall(empty, "has_all", {arr({})}), Variant(true));
    EXPECT_EQ(vcall(empty, "has_all", {arr({1})}), Variant(false));
    EXPECT_EQ(vcall(empty, "hash"), Variant(177591));

    Dictionary other;
    other["b"] = 20;
    other["c"] = 30;
    vcall(vd, "merge", {other});
    EXPECT_EQ(vcall(vd, "keys"), Variant(arr({"a", "b", "c"})));
    EXPECT_EQ(vcall(vd, "values"), Variant(arr({1, 2, 30})));
    vcall(vd, "merge", {other, true});
    EXPECT_EQ(vcall(vd, "values"), Variant(arr({1, 20, 30})));
    EXPECT_EQ(vcall(vd, "erase", {"zz"}), Variant(false));
    EXPECT_EQ(vcall(vd, "erase", {"a"}), Variant(true));
    EXPECT_EQ(vcall(alias, "keys"), Variant(arr({"b", "c"})));

    d["n"] = arr({1});
    Dictionary shallow = vcall(vd, "duplicate");
    Dictionary deep = vcall(vd, "duplicate", {true});
    shallow["b"] = 0;
    EXPECT_EQ(d["b"], Variant(20));
    EXPECT_EQ(shallow["n"].operator Array().id(), d["n"].operator Array().id());
    EXPECT_NE(deep["n"].operator Array().id(), d["n"].operator Array().id());

    Dictionary ab, ba;
    ab[1] = 1;
    ab[2] = 2;
    ba[2] = 2;
    ba[1] = 1;
    Variant vab = ab, vba = ba;
    EXPECT_NE(vcall(vab, "hash"), vcall(vba, "hash"));
    vcall(vd, "clear");
    EXPECT_EQ(vcall(alias, "empty"), Variant(true));
}
