#include <gtest/gtest.h>

#include <cmath>

#include "core/object.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_builders.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::list;
using orvik::test::pool;

using orvik::test::ReportCatcher;
using orvik::test::u8;
typedef Variant V;

class VariantOpTest : public orvik::test::VariantTestBase {};

// "valid" and the result's truth, or "invalid".
std::string verdict(V::Operator p_op, const Variant& p_a, const Variant& p_b) {
    Variant res = "untouched";
    bool valid = false;
    V::evaluate(p_op, p_a, p_b, res, valid);
    if (!valid) return res.get_type() == V::STRING ? "invalid" : "invalid-but-assigned";
    return bool(res) ? "true" : "false";
}

// Has the property "prop" and nothing else.
class Holder : public Object {
    ORVCLASS(Holder, Object)

protected:
    bool _get(const StringName& p_name, Variant& r_ret) const {
        if (p_name != "prop") return false;
        r_ret = 1;
        return true;
    }
};

TEST_F(VariantOpTest, ComparisonRules) {
    const double nan = std::nan("");
    struct Case {
        V::Operator op;
        Variant a, b;
        const char* expected;
    } cases[] = {
        {V::OP_EQUAL, 1, 1.0, "true"},
        {V::OP_EQUAL, 1, "1", "invalid"},
        {V::OP_EQUAL, Variant(), "text", "false"},
        {V::OP_EQUAL, "text", Variant(), "false"},
        {V::OP_NOT_EQUAL, "text", Variant(), "true"},
        {V::OP_EQUAL, Variant(), Variant(), "true"},
        {V::OP_EQUAL, nan, nan, "false"},
        {V::OP_NOT_EQUAL, nan, 1, "true"},
        {V::OP_LESS, nan, 1, "false"},
        {V::OP_GREATER_EQUAL, nan, nan, "false"},
        {V::OP_EQUAL, list({1}), list({1.0}), "false"},
        {V::OP_EQUAL, list({1, "a"}), list({1, "a"}), "true"},
        {V::OP_EQUAL, Dictionary(), Dictionary(), "false"},
        {V::OP_EQUAL, "a/b", NodePath("a/b"), "true"},
        {V::OP_EQUAL, NodePath("a/b"), "a/b", "true"},
        {V::OP_LESS, false, true, "true"},
        {V::OP_LESS, true, false, "false"},
        {V::OP_LESS_EQUAL, false, true, "invalid"},
        {V::OP_LESS, Vector2(1, 5), Vector2(1, 6), "true"},
        {V::OP_GREATER_EQUAL, Vector2(1, 5), Vector2(1, 6), "false"},
        {V::OP_LESS, Vector2(1, 5), Vector2(2, 0), "true"},
        {V::OP_LESS_EQUAL, Vector2(1, 5), Vector2(1, 5), "true"},
        {V::OP_LESS, Vector2(1, 5), Vector2(1, 5), "false"},
        {V::OP_LESS, Vector2(std::nanf(""), 5), Vector2(1, 6), "false"},
        {V::OP_GREATER, Vector2(std::nanf(""), 5), Vector2(1, 6), "false"},
        {V::OP_LESS, "a", "b", "true"},
        {V::OP_GREATER_EQUAL, "b", "b", "true"},
        {V::OP_LESS, Color(), Color(), "invalid"},
        // Arrays order lexicographically, a proper prefix first.
        {V::OP_LESS, list({5}), list({1}), "false"},
        {V::OP_LESS, list({1}), list({1}), "false"},
        {V::OP_LESS, list({1}), list({1, 0}), "true"},
        {V::OP_LESS, list({1, 9}), list({2}), "true"},
        {V::OP_GREATER, list({2}), list({1, 9}), "true"},
        {V::OP_GREATER, list({1}), list({1}), "false"},
        {V::OP_LESS, pool({5}), pool({1}), "false"},
        {V::OP_LESS, pool({1, 2}), pool({1, 3}), "true"},
        {V::OP_LESS, pool({1, 2}), pool({1, 2}), "false"},
        {V::OP_GREATER, pool({1, 2, 0}), pool({1, 2}), "true"},
        {V::OP_LESS_EQUAL, pool({1}), pool({1}), "invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict(c.op, c.a, c.b), c.expected)
            << u8(V::get_operator_name(c.op)) << " " << u8(c.a) << " " << u8(c.b);
    }
}

TEST_F(VariantOpTest, LogicAndMembership) {
    PoolByteArray bytes;
    bytes.push_back(255);
    Dictionary dict;
    dict["k"] = 1;
    struct Case {
        V::Operator op;
        Variant a, b;
        const char* expected;
    } cases[] = {
        {V::OP_NOT, Array(), Variant(), "true"},
        {V::OP_NOT, Quat(), Variant(), "true"},
        {V::OP_NOT, Variant(), Variant(), "true"},
        {V::OP_AND, "a", 0, "false"},
        {V::OP_XOR, "a", 0, "true"},
        {V::OP_OR, 0, Color(0, 0, 0, 0), "true"},
        {V::OP_IN, 1, list({1.0}), "true"},
        {V::OP_IN, 1.0, list({1}), "true"},
        {V::OP_IN, "1", list({1}), "false"},
        {V::OP_IN, "b", "abc", "true"},
        {V::OP_IN, "abc", "abc", "true"},
        {V::OP_IN, "", "abc", "false"},
        {V::OP_IN, "", "", "false"},
        {V::OP_IN, 1, "abc", "invalid-but-assigned"},
        {V::OP_IN, 255, bytes, "true"},
        {V::OP_IN, 255.5, bytes, "true"},
        {V::OP_IN, -1, bytes, "false"},
        {V::OP_IN, 511, bytes, "false"},
        {V::OP_IN, "255", bytes, "invalid-but-assigned"},
        {V::OP_IN, "k", dict, "true"},
        {V::OP_IN, 1, 5, "invalid-but-assigned"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict(c.op, c.a, c.b), c.expected)
            << u8(V::get_operator_name(c.op)) << " " << u8(c.a) << " " << u8(c.b);
    }
}

TEST_F(VariantOpTest, ObjectsCompareByIdentity) {
    Holder* holder = memnew(Holder);
    Variant v = static_cast<Object*>(holder);
    EXPECT_EQ(verdict(V::OP_IN, "prop", v), "true");
    EXPECT_EQ(verdict(V::OP_IN, "other", v), "false");
    EXPECT_EQ(verdict(V::OP_IN, 5, v), "false");
    EXPECT_EQ(verdict(V::OP_EQUAL, v, Variant(static_cast<Object*>(holder))), "true");
    memdelete(holder);
    // A deleted object still has its identity: not equal to Nil, still true.
    EXPECT_EQ(verdict(V::OP_EQUAL, v, Variant()), "false");
    EXPECT_EQ(verdict(V::OP_NOT, v, Variant()), "false");
    EXPECT_EQ(verdict(V::OP_IN, "prop", v), "invalid-but-assigned");
}

TEST_F(VariantOpTest, SelfContainingArraysCompareWithoutRunningAway) {
    Array a;
    a.push_back(a);
    a.push_back(a);
    ReportCatcher reports;
    EXPECT_EQ(verdict(V::OP_EQUAL, a, a), "false");
    EXPECT_EQ(verdict(V::OP_LESS, a, a), "false");
    EXPECT_TRUE(reports.has_error("Max recursion reached"));
    a.clear();
}

TEST_F(VariantOpTest, OperatorNames) {
    EXPECT_EQ(u8(V::get_operator_name(V::OP_BIT_OR)), "|");
    EXPECT_EQ(u8(V::get_operator_name(V::OP_NEGATE)), "- (negation)");
    EXPECT_EQ(u8(V::get_operator_name(V::OP_IN)), "in");
    ReportCatcher reports;
    EXPECT_EQ(u8(V::get_operator_name(V::Operator(25))), "");
    EXPECT_EQ(u8(V::get_operator_name(V::Operator(-1))), "");
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_TRUE(reports.has_error("Index p_op = 25 is out of bounds (OP_MAX = 25)."));
}

} // namespace
