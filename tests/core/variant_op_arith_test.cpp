#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/variant.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::u8;
typedef Variant V;

class VariantArithTest : public orvik::test::VariantTestBase {};

// Evaluates and reports validity; the result starts as a marker so that an
// untouched result can be seen.
struct Outcome {
    bool valid;
    V result;
};

Outcome eval(V::Operator p_op, const V& a, const V& b = V()) {
    Outcome o{false, V("untouched")};
    V::evaluate(p_op, a, b, o.result, o.valid);
    return o;
}

TEST_F(VariantArithTest, IntegerRowsWrapAndTruncate) {
    struct Case {
        V::Operator op;
        int64_t a, b, expect;
    } cases[] = {
        {V::OP_DIVIDE, 7, 2, 3},
        {V::OP_DIVIDE, -7, 2, -3},
        {V::OP_MODULE, 7, 3, 1},
        {V::OP_MODULE, -7, 3, -1},
        {V::OP_MODULE, 7, -3, 1},
        {V::OP_ADD, INT64_MAX, 1, INT64_MIN},
        {V::OP_SUBTRACT, INT64_MIN, 1, INT64_MAX},
        {V::OP_MULTIPLY, INT64_MAX, 2, -2},
        {V::OP_SHIFT_LEFT, 1, 63, INT64_MIN},
        {V::OP_SHIFT_RIGHT, -8, 1, -4},
        {V::OP_SHIFT_RIGHT, -1, 63, -1},
        {V::OP_BIT_AND, 12, 10, 8},
        {V::OP_BIT_OR, 12, 10, 14},
        {V::OP_BIT_XOR, 12, 10, 6},
        // The least integer by -1 wraps to itself; its remainder is 0.
        {V::OP_DIVIDE, INT64_MIN, -1, INT64_MIN},
        {V::OP_MODULE, INT64_MIN, -1, 0},
    };
    for (const Case& c : cases) {
        Outcome o = eval(c.op, c.a, c.b);
        ASSERT_TRUE(o.valid) << c.a << " op " << c.op << " " << c.b;
        EXPECT_EQ(o.result.get_type(), V::INT);
        EXPECT_EQ(int64_t(o.result), c.expect) << c.a << " op " << c.op << " " << c.b;
    }
}

TEST_F(VariantArithTest, RefusedPairsLeaveTheResultUntouched) {
    struct Case {
        V::Operator op;
        V a, b;
    } cases[] = {
        {V::OP_DIVIDE, 7, 0},
        {V::OP_MODULE, 7, 0},
        {V::OP_MODULE, 7.5, 2},
        {V::OP_MODULE, 7, 2.0},
        {V::OP_SHIFT_LEFT, 1, 64},
        {V::OP_SHIFT_LEFT, 1, -1},
        {V::OP_SHIFT_RIGHT, 1, 64},
        {V::OP_ADD, "a", 1},
        {V::OP_ADD, NodePath("a"), "b"},
        {V::OP_ADD, Array(), PoolIntArray()},
        {V::OP_ADD, PoolIntArray(), PoolRealArray()},
        {V::OP_MULTIPLY, 2, Quat()},
        {V::OP_MULTIPLY, 2.0, Color()},
        {V::OP_MULTIPLY, Quat(), 2},
        {V::OP_DIVIDE, Quat(), 2},
        {V::OP_MULTIPLY, Vector2(1, 2), Vector3(1, 1, 1)},
        {V::OP_ADD, V(), V()},
        {V::OP_POSITIVE, Color(), V()},
        {V::OP_BIT_NEGATE, 1.0, V()},
        {V::OP_NEGATE, "a", V()},
    };
    for (const Case& c : cases) {
        Outcome o = eval(c.op, c.a, c.b);
        EXPECT_FALSE(o.valid) << u8(String(c.a)) << " op " << c.op << " " << u8(String(c.b));
        EXPECT_EQ(u8(o.result), "untouched");
    }
}

TEST_F(VariantArithTest, RealRowsFollowIeee) {
    EXPECT_EQ(double(eval(V::OP_DIVIDE, 7, 2.0).result), 3.5);
    EXPECT_TRUE(std::isinf(double(eval(V::OP_DIVIDE, 7.0, 0).result)));
    EXPECT_TRUE(std::isnan(double(eval(V::OP_DIVIDE, 0.0, 0.0).result)));
    Outcome neg = eval(V::OP_NEGATE, 0.0);
    EXPECT_TRUE(std::signbit(double(neg.result)));
    EXPECT_EQ(int64_t(eval(V::OP_NEGATE, INT64_MIN).result), INT64_MIN);
    EXPECT_EQ(int64_t(eval(V::OP_BIT_NEGATE, 0).result), -1);
}

TEST_F(VariantArithTest, VectorsQuaternionsAndTransforms) {
    EXPECT_EQ(Vector2(eval(V::OP_MULTIPLY, Vector2(1, 2), 2).result), Vector2(2, 4));
    EXPECT_EQ(Vector2(eval(V::OP_MULTIPLY, 2, Vector2(1, 2)).result), Vector2(2, 4));
    EXPECT_TRUE(std::isinf(Vector2(eval(V::OP_DIVIDE, Vector2(1, 2), 0).result).x));
    EXPECT_EQ(Vector3(eval(V::OP_SUBTRACT, Vector3(3, 3, 3), Vector3(1, 2, 3)).result), Vector3(2, 1, 0));

    const Quat q(1, 2, 3, 4);
    EXPECT_EQ(Quat(eval(V::OP_MULTIPLY, q, 2.0).result), Quat(2, 4, 6, 8));
    EXPECT_EQ(Quat(eval(V::OP_DIVIDE, q, 2.0).result), Quat(eval(V::OP_MULTIPLY, q, 0.5).result));
    // A quarter turn about z takes x to y.
    const Quat turn(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    const Vector3 r = eval(V::OP_MULTIPLY, turn, Vector3(1, 0, 0)).result;
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);

    Transform2D moved;
    moved.elements[2] = Vector2(3, 4);
    EXPECT_EQ(Vector2(eval(V::OP_MULTIPLY, Transform2D(), Vector2(7, 8)).result), Vector2(7, 8));
    EXPECT_EQ(Vector2(eval(V::OP_MULTIPLY, moved, Vector2(1, 1)).result), Vector2(4, 5));

    // Left times right: element (i, j) is row i of the left dotted with column j of the right.
    Basis a, b;
    a.elements[0] = Vector3(1, 2, 0);
    b.elements[1] = Vector3(0, 5, 7);
    const Basis ab = eval(V::OP_MULTIPLY, a, b).result;
    EXPECT_EQ(ab.elements[0], Vector3(1, 10, 14));

    const Color c = eval(V::OP_NEGATE, Color(0.25f, 0.5f, 1, 1)).result;
    EXPECT_EQ(c, Color(0.75f, 0.5f, 0, 0));
}

TEST_F(VariantArithTest, ContainerSumsAreNewValues) {
    Array a;
    a.push_back(1);
    a.push_back(2);
    Array b;
    b.push_back(3);
    Array sum = eval(V::OP_ADD, a, b).result;
    sum.push_back(4);
    EXPECT_EQ(u8(V(sum)), "[1, 2, 3, 4]");
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(b.size(), 1);

    PoolIntArray pa;
    pa.push_back(1);
    PoolIntArray pb;
    pb.push_back(2);
    PoolIntArray psum = eval(V::OP_ADD, pa, pb).result;
    psum.set(0, 9);
    EXPECT_EQ(u8(V(psum)), "[9, 2]");
    EXPECT_EQ(pa[0], 1);

    EXPECT_EQ(u8(eval(V::OP_ADD, "a", "b").result), "ab");
    EXPECT_EQ(u8(eval(V::OP_ADD, "a/", NodePath("b/c")).result), "a/b/c");
}

TEST_F(VariantArithTest, ConcatenationAndFormatting) {
    EXPECT_EQ(u8(eval(V::OP_STRING_CONCAT, "a", 1).result), "a1");
    EXPECT_EQ(u8(eval(V::OP_STRING_CONCAT, V(), V()).result), "NullNull");

    Array one;
    one.push_back(3);
    struct Case {
        V fmt, args;
        bool valid;
        const char* text;
    } cases[] = {
        {"%d", 3, true, "3"},
        {"%d", one, true, "3"},
        {"%d", Array(), false, "not enough arguments for format string"},
        {"plain", 1, false, "not all arguments converted during string formatting"},
    };
    for (const Case& c : cases) {
        Outcome o = eval(V::OP_MODULE, c.fmt, c.args);
        EXPECT_EQ(o.valid, c.valid) << c.text;
        EXPECT_EQ(u8(o.result), c.text);
    }
}

} // namespace
