#include "core/math/vector2.h"
#include "math_test_util.h"

#include <climits>
#include <cmath>

namespace {

using math_test::expect_near;
using math_test::ReportCapture;

using math_test::PI;

TEST(Vector2, NormalizeAndUnitTest) {
    EXPECT_EQ(Vector2(0, 0).normalized(), Vector2(0, 0));
    expect_near(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_FALSE(Vector2(3, 4).is_normalized());
    EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());
    EXPECT_TRUE(Vector2(1.0004f, 0).is_normalized());
    EXPECT_FALSE(Vector2(1.0006f, 0).is_normalized());
}

TEST(Vector2, ComponentRounding) {
    EXPECT_EQ(Vector2(0, 0).sign(), Vector2(1, 1));
    EXPECT_EQ(Vector2(-0.0f, 2).sign(), Vector2(1, 1));
    EXPECT_EQ(Vector2(-3, 2).sign(), Vector2(-1, 1));
    EXPECT_EQ(Vector2(-0.5f, 2.5f).round(), Vector2(-1, 3));
    EXPECT_EQ(Vector2(-0.5f, 2.5f).floor(), Vector2(-1, 2));
    Vector2 c = Vector2(-0.5f, 2.5f).ceil();
    EXPECT_EQ(c, Vector2(0, 3));
    EXPECT_TRUE(std::signbit(c.x));
}

TEST(Vector2, Angles) {
    EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, 1)), PI / 2, 1e-6);
    EXPECT_NEAR(Vector2(0, 1).angle_to(Vector2(1, 0)), -PI / 2, 1e-6);
    EXPECT_NEAR(Vector2(1, 1).angle_to_point(Vector2(0, 0)), PI / 4, 1e-6);
    expect_near(Vector2(2, 0).rotated(PI / 2), Vector2(0, 2));
    EXPECT_EQ(Vector2().rotated(1.0f), Vector2());
}

TEST(Vector2, ModuloProjectSnap) {
    EXPECT_EQ(Vector2(-1, 5).posmod(3), Vector2(2, 2));
    EXPECT_EQ(Vector2(4, 4).posmodv(Vector2(3, -3)), Vector2(1, -2));
    EXPECT_EQ(Vector2(3, 4).project(Vector2(2, 0)), Vector2(3, 0));
    Vector2 nan = Vector2(1, 1).project(Vector2());
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y));
    EXPECT_EQ(Vector2(7.3f, -7.3f).snapped(Vector2(2, 0)), Vector2(8, -7.3f));
}

TEST(Vector2, LimitLength) {
    expect_near(Vector2(3, 4).limit_length(1), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2(3, 4).limit_length(10), Vector2(3, 4));
    EXPECT_EQ(Vector2().limit_length(-1), Vector2());
    expect_near(Vector2(3, 4).limit_length(-2), Vector2(-1.2f, -1.6f));
}

TEST(Vector2, ClampedWarnsOncePerProcess) {
    ReportCapture capture;
    expect_near(Vector2(3, 4).clamped(1), Vector2(0.6f, 0.8f));
    expect_near(Vector2(3, 4).clamped(1), Vector2(0.6f, 0.8f));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "clamped");
    EXPECT_EQ(capture.reports[0].message,
              "'Vector2.clamped()' is deprecated because it has been renamed to 'limit_length'.");
}

TEST(Vector2, MoveToward) {
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(10, 0), 3), Vector2(3, 0));
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(10, 0), 20), Vector2(10, 0));
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(0.000005f, 0), 0), Vector2(0.000005f, 0));
    EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(10, 0), -2), Vector2(-2, 0));
}

TEST(Vector2, SlideBounceReflect) {
    EXPECT_EQ(Vector2(1, 1).slide(Vector2(0, 1)), Vector2(1, 0));
    EXPECT_EQ(Vector2(1, 1).bounce(Vector2(0, 1)), Vector2(1, -1));
    EXPECT_EQ(Vector2(1, 1).reflect(Vector2(0, 1)), Vector2(-1, 1));
}

TEST(Vector2, CubicInterpolate) {
    Vector2 p(2, -3);
    for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(p.cubic_interpolate(p, p, p, t), p);
    EXPECT_EQ(Vector2(1, 1).cubic_interpolate(Vector2(2, 2), Vector2(0, 0), Vector2(3, 3), 0.5f),
              Vector2(1.5f, 1.5f));
    Vector2 a(1, 5), b(-2, 7), pre(0, 0), post(9, -1);
    EXPECT_EQ(a.cubic_interpolate(b, pre, post, 0), a);
    EXPECT_EQ(a.cubic_interpolate(b, pre, post, 1), b);
}

TEST(Vector2, ApproximateEqualityPerComponent) {
    EXPECT_TRUE(Vector2(1, 1000).is_equal_approx(Vector2(1.000001f, 1000.009f)));
    EXPECT_FALSE(Vector2(1, 1000).is_equal_approx(Vector2(1, 1000.02f)));
}

TEST(Vector2i, WrapsAndTruncates) {
    EXPECT_EQ(Vector2i(7, -7) / 2, Vector2i(3, -3));
    EXPECT_EQ(Vector2i(INT32_MAX, 0) + Vector2i(1, 0), Vector2i(INT32_MIN, 0));
    EXPECT_EQ(Vector2i(INT32_MIN, 5) - Vector2i(1, 0), Vector2i(INT32_MAX, 5));
    EXPECT_EQ(Vector2i(INT32_MAX, 3) * 2, Vector2i(-2, 6));
    EXPECT_EQ(-Vector2i(INT32_MIN, 1), Vector2i(INT32_MIN, -1));
    EXPECT_EQ(Vector2i(7, -7) % Vector2i(3, 3), Vector2i(1, -1));
}

TEST(Vector2i, UndefinedDivisionGivesZero) {
    // Division or remainder by zero and INT_MIN / -1 would trap: the
    // component becomes 0 and the other component is still computed.
    EXPECT_EQ(Vector2i(5, 9) / 0, Vector2i(0, 0));
    EXPECT_EQ(Vector2i(5, 9) / Vector2i(0, 3), Vector2i(0, 3));
    EXPECT_EQ(Vector2i(INT32_MIN, 8) / -1, Vector2i(0, -8));
    EXPECT_EQ(Vector2i(INT32_MIN, 8) / Vector2i(-1, 2), Vector2i(0, 4));
    EXPECT_EQ(Vector2i(5, 9) % 0, Vector2i(0, 0));
    EXPECT_EQ(Vector2i(INT32_MIN, 8) % Vector2i(-1, 3), Vector2i(0, 2));
    Vector2i v(4, 4);
    v /= 0;
    EXPECT_EQ(v, Vector2i(0, 0));
}

} // namespace
