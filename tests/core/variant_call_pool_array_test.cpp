// The sixteen methods shared by the pool array types, called by name: index
// checks, per-type element conversion, equality and order, and value
// semantics.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/core/pool_exhauster.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::PoolExhauster;
using orvik::test::ReportCatcher;
using orvik::test::vcall;
using orvik::test::vcall_on;

class PoolArrayMethodsTest : public orvik::test::VariantMethodsTestBase {};

template <class T>
Variant pool_of(std::initializer_list<T> p_values) {
    PoolVector<T> v;
    for (const T& x : p_values) v.push_back(x);
    return v;
}

template <class T>
std::vector<T> elements(const Variant& p_value) {
    const PoolVector<T> v = p_value;
    std::vector<T> out;
    for (int i = 0; i < v.size(); i++) out.push_back(v[i]);
    return out;
}

} // namespace

TEST_F(PoolArrayMethodsTest, FindAndRfindMoveTheirStartButNeverReport) {
    const Variant a = pool_of<int>({1, 2, 3, 2});
    struct {
        const char* method;
        std::initializer_list<Variant> args;
        Variant expected;
    } cases[] = {
        {"find", {2}, 1},      {"find", {2, 2}, 3},    {"find", {2, 4}, -1},    {"find", {2, -1}, -1},
        {"rfind", {2}, 3},     {"rfind", {2, 2}, 1},   {"rfind", {2, -2}, 1},   {"rfind", {2, -10}, 3},
        {"rfind", {2, 10}, 3}, {"rfind", {5}, -1},     {"count", {2}, 2},       {"has", {3}, true},
        {"has", {7}, false},   {"size", {}, 4},        {"empty", {}, false},
    };
    ReportCatcher reports;
    for (const auto& c : cases) EXPECT_EQ(vcall_on(a, c.method, c.args), c.expected) << c.method;
    EXPECT_EQ(vcall_on(Variant(PoolVector<int>()), "rfind", {1}), Variant(-1));
    EXPECT_EQ(vcall_on(Variant(PoolVector<int>()), "find", {1}), Variant(-1));
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(PoolArrayMethodsTest, BadIndicesReportAndChangeNothing) {
    struct {
        const char* method;
        std::initializer_list<Variant> args;
        Variant result;
        const char* error;
    } cases[] = {
        {"set", {-1, 7}, Variant(), "Index p_index = -1 is out of bounds (size() = 3)."},
        {"set", {5, 1}, Variant(), "Index p_index = 5 is out of bounds (size() = 3)."},
        {"remove", {-1}, Variant(), "Index p_index = -1 is out of bounds (s = 3)."},
        {"remove", {3}, Variant(), "Index p_index = 3 is out of bounds (s = 3)."},
        {"insert", {-1, 7}, 31, "Index p_pos = -1 is out of bounds (s + 1 = 4)."},
        {"insert", {4, 7}, 31, "Index p_pos = 4 is out of bounds (s + 1 = 4)."},
        {"resize", {-1}, Variant(), "Condition \"p_size < 0\" is true. Returned: ERR_INVALID_PARAMETER"},
    };
    for (const auto& c : cases) {
        Variant a = pool_of<int>({1, 2, 3});
        ReportCatcher reports;
        EXPECT_EQ(vcall(a, c.method, c.args), c.result) << c.method;
        ASSERT_EQ(reports.count(), 1u) << c.method;
        EXPECT_EQ(reports.last().error, c.error);
        EXPECT_EQ(elements<int>(a), (std::vector<int>{1, 2, 3})) << c.method;
    }
}

TEST_F(PoolArrayMethodsTest, Editing) {
    Variant a = pool_of<int>({1, 2, 3});
    EXPECT_EQ(vcall(a, "insert", {3, 7}), Variant(0));
    EXPECT_EQ(vcall(a, "insert", {0, 0}), Variant(0));
    vcall(a, "remove", {1});
    vcall(a, "set", {0, 9});
    vcall(a, "append", {8});
    vcall(a, "push_back", {4});
    EXPECT_EQ(elements<int>(a), (std::vector<int>{9, 2, 3, 7, 8, 4}));
    vcall(a, "invert");
    EXPECT_EQ(elements<int>(a), (std::vector<int>{4, 8, 7, 3, 2, 9}));
    vcall(a, "sort");
    EXPECT_EQ(elements<int>(a), (std::vector<int>{2, 3, 4, 7, 8, 9}));
    vcall(a, "fill", {5});
    EXPECT_EQ(elements<int>(a), (std::vector<int>(6, 5)));

    Variant empty = PoolVector<int>();
    EXPECT_EQ(vcall(empty, "insert", {0, 7}), Variant(0));
    EXPECT_EQ(elements<int>(empty), (std::vector<int>{7}));
    vcall(empty, "remove", {0});
    EXPECT_EQ(vcall(empty, "empty"), Variant(true));
    vcall(empty, "fill", {5});
    vcall(empty, "invert");
    vcall(empty, "sort");
    EXPECT_EQ(vcall(empty, "size"), Variant(0));

    Variant one = pool_of<int>({4});
    vcall(one, "invert");
    EXPECT_EQ(elements<int>(one), (std::vector<int>{4}));
    vcall(one, "resize", {0});
    EXPECT_EQ(vcall(one, "empty"), Variant(true));
}

TEST_F(PoolArrayMethodsTest, AppendArrayCopiesEvenFromItself) {
    Variant a = pool_of<int>({1, 2});
    vcall(a, "append_array", {a});
    EXPECT_EQ(elements<int>(a), (std::vector<int>{1, 2, 1, 2}));
    const PoolVector<int> before = a;
    vcall(a, "append_array", {Variant(PoolVector<int>())});
    EXPECT_TRUE(before.is_same(a.operator PoolVector<int>())) << "appending nothing must not copy";
    // Any other value is converted element by element first.
    Array list;
    list.push_back(5);
    list.push_back(6.9);
    vcall(a, "append_array", {list});
    EXPECT_EQ(elements<int>(a), (std::vector<int>{1, 2, 1, 2, 5, 6}));
}

TEST_F(PoolArrayMethodsTest, ArraysAreValues) {
    const Variant a = pool_of<int>({1, 2});
    Variant b = a;
    vcall(b, "push_back", {9});
    vcall(b, "set", {0, 5});
    EXPECT_EQ(elements<int>(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(elements<int>(b), (std::vector<int>{5, 2, 9}));
}

TEST_F(PoolArrayMethodsTest, GrowthGivesZeroAndTheTypesDefault) {
    Variant v2 = pool_of<Vector2>({Vector2(1, 2)});
    vcall(v2, "resize", {3});
    EXPECT_EQ(elements<Vector2>(v2), (std::vector<Vector2>{Vector2(1, 2), Vector2(), Vector2()}));
    Variant colors = PoolVector<Color>();
    vcall(colors, "resize", {2});
    EXPECT_EQ(elements<Color>(colors)[1], Color(0, 0, 0, 1));
    Variant strings = pool_of<String>({"x"});
    vcall(strings, "resize", {2});
    EXPECT_EQ(elements<String>(strings), (std::vector<String>{"x", ""}));

    // Shrinking keeps the buffer: growing again must not bring back what it held.
    Variant bytes = PoolVector<uint8_t>();
    vcall(bytes, "resize", {256});
    vcall(bytes, "fill", {0xCD});
    vcall(bytes, "resize", {1});
    vcall(bytes, "resize", {256});
    EXPECT_EQ(vcall(bytes, "count", {0}), Variant(255));
    Variant reals = pool_of<float>({1.5f, 2.5f, 3.5f});
    vcall(reals, "resize", {1});
    vcall(reals, "resize", {3});
    EXPECT_EQ(elements<float>(reals), (std::vector<float>{1.5f, 0, 0}));
}

TEST_F(PoolArrayMethodsTest, ElementConversionAndEquality) {
    Variant bytes = PoolVector<uint8_t>();
    vcall(bytes, "push_back", {300});
    vcall(bytes, "push_back", {255});
    vcall(bytes, "push_back", {2.9});
    EXPECT_EQ(elements<uint8_t>(bytes), (std::vector<uint8_t>{44, 255, 2}));
    EXPECT_EQ(vcall(bytes, "has", {-1}), Variant(true));

    Variant ints = PoolVector<int>();
    vcall(ints, "push_back", {int64_t(4294967297)});
    EXPECT_EQ(elements<int>(ints), (std::vector<int>{1}));

    Variant reals = pool_of<float>({0.0f, NAN});
    vcall(reals, "push_back", {0.1});
    EXPECT_EQ(vcall(reals, "find", {0.1}), Variant(2));
    EXPECT_EQ(vcall(reals, "find", {NAN}), Variant(-1));
    EXPECT_EQ(vcall(reals, "find", {-0.0}), Variant(0));
    EXPECT_EQ(vcall(reals, "count", {NAN}), Variant(0));

    Variant strings = pool_of<String>({"a", "B"});
    EXPECT_EQ(vcall(strings, "has", {"b"}), Variant(false));
    vcall(strings, "push_back", {12});
    EXPECT_EQ(vcall(strings, "find", {"12"}), Variant(2));
    Variant colors = pool_of<Color>({Color(1, 0, 0, 1)});
    EXPECT_EQ(vcall(colors, "has", {Color(1, 0, 0, 1)}), Variant(true));
    EXPECT_EQ(vcall(colors, "has", {Color(1, 0, 0, 0.5)}), Variant(false));
    Variant v3 = pool_of<Vector3>({Vector3(0, 0, 0)});
    EXPECT_EQ(vcall(v3, "has", {Vector3(-0.0f, 0, 0)}), Variant(true));
}

TEST_F(PoolArrayMethodsTest, SortOrderFollowsTheElementType) {
    Variant ints = pool_of<int>({3, -1, 2});
    vcall(ints, "sort");
    EXPECT_EQ(elements<int>(ints), (std::vector<int>{-1, 2, 3}));
    Variant v2 = pool_of<Vector2>({Vector2(1, 5), Vector2(0, 9), Vector2(1, 2)});
    vcall(v2, "sort");
    EXPECT_EQ(elements<Vector2>(v2), (std::vector<Vector2>{Vector2(0, 9), Vector2(1, 2), Vector2(1, 5)}));
    Variant v3 = pool_of<Vector3>({Vector3(1, 1, 2), Vector3(1, 1, 1), Vector3(0, 5, 5)});
    vcall(v3, "sort");
    EXPECT_EQ(elements<Vector3>(v3), (std::vector<Vector3>{Vector3(0, 5, 5), Vector3(1, 1, 1), Vector3(1, 1, 2)}));
    Variant strings = pool_of<String>({"b", "a", "B", "ab"});
    vcall(strings, "sort");
    EXPECT_EQ(elements<String>(strings), (std::vector<String>{"B", "a", "ab", "b"}));
    Variant bytes = pool_of<uint8_t>({200, 3});
    vcall(bytes, "sort");
    EXPECT_EQ(elements<uint8_t>(bytes), (std::vector<uint8_t>{3, 200}));
    Variant colors = pool_of<Color>({Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 1, 0, 0.5)});
    vcall(colors, "sort");
    EXPECT_EQ(elements<Color>(colors), (std::vector<Color>{Color(0, 1, 0, 0.5), Color(0, 1, 0, 1), Color(1, 0, 0, 1)}));
}

TEST_F(PoolArrayMethodsTest, ResizeOfALockedArrayIsRefused) {
    Variant a = pool_of<int>({1, 2, 3});
    const PoolVector<int> other = a;
    PoolVector<int>::Read guard = other.read();
    ReportCatcher reports;
    vcall(a, "resize", {5});
    vcall(a, "push_back", {4});
    EXPECT_EQ(vcall(a, "insert", {0, 4}), Variant(int(ERR_LOCKED)));
    ASSERT_EQ(reports.count(), 3u);
    EXPECT_EQ(reports.last().message, "Can't resize PoolVector if locked.");
    EXPECT_EQ(elements<int>(a), (std::vector<int>{1, 2, 3}));
}

TEST_F(PoolArrayMethodsTest, AnExhaustedPoolLeavesEveryArrayAsItWas) {
    Variant a = pool_of<int>({1, 2, 3});
    const Variant shared = a;
    const Variant points = pool_of<Vector3>({Vector3(1, 2, 3)});
    const Variant points2 = pool_of<Vector2>({Vector2(1, 2)});
    {
        PoolExhauster hold;
        ReportCatcher reports;
        vcall(a, "set", {0, 9});
        vcall(a, "push_back", {4});
        vcall(a, "append_array", {pool_of<int>({})});
        EXPECT_NE(vcall(a, "insert", {0, 4}), Variant(0));
        vcall(a, "remove", {0});
        vcall(a, "sort");
        EXPECT_EQ(elements<int>(a), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(elements<int>(shared), (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(reports.has_message_containing("All memory pool allocations are in use, can't COW."));

        // The mapped copy cannot be made: the result is empty, and nothing was written anywhere.
        const Variant moved = vcall_on(Transform(Basis(), Vector3(1, 0, 0)), "xform", {points});
        EXPECT_EQ(moved.get_type(), Variant::POOL_VECTOR3_ARRAY);
        EXPECT_EQ(moved.operator PoolVector<Vector3>().size(), 0);
        const Variant moved2 = vcall_on(Transform2D(), "xform_inv", {points2});
        EXPECT_EQ(moved2.operator PoolVector<Vector2>().size(), 0);
        EXPECT_TRUE(reports.has_message_containing("All memory pool allocations are in use."));
    }
    EXPECT_EQ(elements<Vector3>(points), (std::vector<Vector3>{Vector3(1, 2, 3)}));
}
