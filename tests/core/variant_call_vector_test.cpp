// The built-in methods of Vector2, Rect2, Vector3, Plane and Quat, called by
// name as scripts call them.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall;
using orvik::test::vcall_on;

class VectorMethodsTest : public orvik::test::VariantMethodsTestBase {};

struct VectorCase {
    Variant self;
    const char* method;
    std::initializer_list<Variant> args;
    Variant expected;
};

void expect_cases(std::initializer_list<VectorCase> p_cases) {
    for (const VectorCase& c : p_cases) {
        EXPECT_EQ(vcall_on(c.self, c.method, c.args), c.expected)
            << String(c.self).utf8().get_data() << "." << c.method << " gave "
            << String(vcall_on(c.self, c.method, c.args)).utf8().get_data();
    }
}

const float SQRT2 = std::sqrt(2.0f);
const double PI = Math_PI;

} // namespace

TEST_F(VectorMethodsTest, Vector2Methods) {
    expect_cases({
        {Vector2(0, 0), "normalized", {}, Vector2(0, 0)},
        {Vector2(1, 2), "direction_to", {Vector2(1, 2)}, Vector2(0, 0)},
        {Vector2(1, 1), "direction_to", {Vector2(4, 5)}, Vector2(0.6f, 0.8f)},
        {Vector2(3, 4), "limit_length", {}, Vector2(0.6f, 0.8f)},
        {Vector2(3, 4), "limit_length", {10}, Vector2(3, 4)},
        {Vector2(0, 0), "limit_length", {1}, Vector2(0, 0)},
        {Vector2(0, -2), "sign", {}, Vector2(1, -1)},
        {Vector2(-1, 4), "posmod", {3}, Vector2(2, 1)},
        {Vector2(1, -4), "posmod", {-3}, Vector2(-2, -1)},
        {Vector2(7, -7), "posmodv", {Vector2(3, 5)}, Vector2(1, 3)},
        {Vector2(1.3f, 1.3f), "snapped", {Vector2(0, 0.5f)}, Vector2(1.3f, 1.5f)},
        {Vector2(1, 0), "tangent", {}, Vector2(0, -1)},
        {Vector2(1, 0), "angle_to", {Vector2(0, 1)}, double(float(PI / 2))},
        {Vector2(0, 0), "angle_to_point", {Vector2(1, 0)}, double(float(PI))},
        {Vector2(4, 2), "aspect", {}, 2.0},
        {Vector2(-0.0f, -3), "abs", {}, Vector2(0, 3)},
        {Vector2(1, 2), "linear_interpolate", {Vector2(3, 6), 2}, Vector2(5, 10)},
        {Vector2(0, 0), "move_toward", {Vector2(3, 4), 5}, Vector2(3, 4)},
        {Vector2(0, 0), "move_toward", {Vector2(3, 4), 1}, Vector2(0.6f, 0.8f)},
        {Vector2(1, 2), "cross", {Vector2(3, 4)}, -2.0},
        {Vector2(2, 0), "project", {Vector2(1, 1)}, Vector2(1, 1)},
        {Vector2(1, -1), "slide", {Vector2(0, 1)}, Vector2(1, 0)},
        {Vector2(1, -1), "bounce", {Vector2(0, 1)}, Vector2(1, 1)},
        {Vector2(1, -1), "reflect", {Vector2(0, 1)}, Vector2(-1, -1)},
        {Vector2(1.5f, -1.5f), "round", {}, Vector2(2, -2)},
        {Vector2(0.6f, 0.8f), "is_normalized", {}, true},
        {Vector2(1, 1), "is_equal_approx", {Vector2(1.000001f, 1)}, true},
    });
    // The angle is kept to 32 bits, so the widened float is the float's value.
    EXPECT_EQ(vcall_on(Vector2(3, 4), "length").get_type(), Variant::REAL);

    const Variant turned = vcall_on(Vector2(2, 0), "slerp", {Vector2(0, 1), 0.5});
    EXPECT_TRUE(turned.operator Vector2().is_equal_approx(Vector2(SQRT2, SQRT2)));

    const Vector2 a(1, 2), b(5, -3), pre(0, 0), post(9, 9);
    EXPECT_TRUE(vcall_on(a, "cubic_interpolate", {b, pre, post, 0}).operator Vector2().is_equal_approx(a));
    EXPECT_TRUE(vcall_on(a, "cubic_interpolate", {b, pre, post, 1}).operator Vector2().is_equal_approx(b));
}

TEST_F(VectorMethodsTest, Vector2ClampedWarnsOnceAndActsAsLimitLength) {
    // Once per process: another test of this program may have shown it.
    ReportCatcher reports;
    EXPECT_EQ(vcall_on(Vector2(3, 4), "clamped", {1}), Variant(Vector2(0.6f, 0.8f)));
    EXPECT_EQ(vcall_on(Vector2(3, 4), "clamped", {10}), Variant(Vector2(3, 4)));
    ASSERT_LE(reports.count(), 1u);
    if (reports.count() == 1) {
        EXPECT_EQ(reports.last().function, "clamped");
        EXPECT_EQ(reports.last().type, ERR_HANDLER_WARNING);
        EXPECT_EQ(reports.last().message, "'Vector2.clamped()' is deprecated because it has been renamed to 'limit_length'.");
    }
    reports.clear();
    vcall_on(Vector2(3, 4), "clamped", {1});
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(VectorMethodsTest, Rect2Methods) {
    const Rect2 two(0, 0, 2, 2);
    const Rect2 unit(0, 0, 1, 1);
    expect_cases({
        {two, "has_point", {Vector2(0, 0)}, true},
        {two, "has_point", {Vector2(2, 1)}, false},
        {two, "has_point", {Vector2(1, 2)}, false},
        {two, "has_point", {Vector2(1, NAN)}, false},
        {unit, "intersects", {Rect2(1, 0, 1, 1)}, false},
        {unit, "intersects", {Rect2(1, 0, 1, 1), true}, true},
        {unit, "intersects", {Rect2(1, 1, 1, 1), true}, true},
        {unit, "intersects", {Rect2(0.5f, 0.5f, 1, 1)}, true},
        {unit, "clip", {Rect2(5, 5, 1, 1)}, Rect2()},
        {unit, "clip", {Rect2(1, 0, 1, 1)}, Rect2()},
        {two, "clip", {Rect2(1, -1, 5, 2)}, Rect2(1, 0, 1, 1)},
        {two, "encloses", {two}, true},
        {two, "encloses", {Rect2(1, 1, 2, 2)}, false},
        {two, "merge", {Rect2(3, -1, 1, 1)}, Rect2(0, -1, 4, 3)},
        {two, "expand", {Vector2(-1, 5)}, Rect2(-1, 0, 3, 5)},
        {two, "grow", {-2}, Rect2(2, 2, -2, -2)},
        {two, "grow_margin", {0, 1}, Rect2(-1, 0, 3, 2)},
        {two, "grow_margin", {1, 1}, Rect2(0, -1, 2, 3)},
        {two, "grow_margin", {2, 1}, Rect2(0, 0, 3, 2)},
        {two, "grow_margin", {3, 1}, Rect2(0, 0, 2, 3)},
        {two, "grow_margin", {7, 1}, two},
        {two, "grow_individual", {1, 2, 3, 4}, Rect2(-1, -2, 6, 8)},
        {Rect2(2, 2, -1, -3), "abs", {}, Rect2(1, -1, 1, 3)},
        {Rect2(2, 2, -1, -3), "has_no_area", {}, true},
        {Rect2(1, -1, 1, 3), "has_no_area", {}, false},
        {Rect2(0, 0, -2, 3), "get_area", {}, -6.0},
        {Rect2(1, 1, 3, 5), "get_center", {}, Vector2(2.5f, 3.5f)},
        {two, "is_equal_approx", {Rect2(0, 0, 2.000001f, 2)}, true},
    });
}

TEST_F(VectorMethodsTest, Vector3Methods) {
    const float inf = INFINITY;
    expect_cases({
        {Vector3(1, 1, 1), "min_axis", {}, 2},
        {Vector3(1, 1, 1), "max_axis", {}, 0},
        {Vector3(1, 2, 2), "max_axis", {}, 1},
        {Vector3(1, 0, 0), "angle_to", {Vector3(0, 1, 0)}, double(float(PI / 2))},
        {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, -1)}, -double(float(PI / 2))},
        {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, 1)}, double(float(PI / 2))},
        {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(1, 0, 0)}, double(float(PI / 2))},
        {Vector3(0, 0, 0), "normalized", {}, Vector3(0, 0, 0)},
        {Vector3(1, 2, 3), "direction_to", {Vector3(1, 2, 3)}, Vector3(0, 0, 0)},
        {Vector3(2, 0, 0), "inverse", {}, Vector3(0.5f, inf, inf)},
        {Vector3(1, 0, 0), "slerp", {Vector3(2, 0, 0), 0.5}, Vector3(1, 0, 0)},
        {Vector3(1, 0, 0), "cross", {Vector3(0, 1, 0)}, Vector3(0, 0, 1)},
        {Vector3(1, 2, 3), "outer", {Vector3(4, 5, 6)}, Basis(4, 5, 6, 8, 10, 12, 12, 15, 18)},
        {Vector3(1, 2, 3), "to_diagonal_matrix", {}, Basis(1, 0, 0, 0, 2, 0, 0, 0, 3)},
        {Vector3(3, 4, 0), "limit_length", {}, Vector3(0.6f, 0.8f, 0)},
        {Vector3(-1, 4, -0.0f), "posmod", {3}, Vector3(2, 1, 0)},
        {Vector3(-1, 4, 5), "posmodv", {Vector3(3, -3, 5)}, Vector3(2, -2, 0)},
        {Vector3(0, -0.0f, -2), "sign", {}, Vector3(1, 1, -1)},
        {Vector3(-0.0f, -1, 2), "abs", {}, Vector3(0, 1, 2)},
        {Vector3(1.5f, -1.5f, 0.4f), "round", {}, Vector3(2, -2, 0)},
        {Vector3(1.5f, -1.5f, 0.4f), "floor", {}, Vector3(1, -2, 0)},
        {Vector3(1.5f, -1.5f, 0.4f), "ceil", {}, Vector3(2, -1, 1)},
        {Vector3(2, 3, 0), "project", {Vector3(0, 2, 0)}, Vector3(0, 3, 0)},
        {Vector3(1, -1, 0), "slide", {Vector3(0, 1, 0)}, Vector3(1, 0, 0)},
        {Vector3(1, -1, 0), "bounce", {Vector3(0, 1, 0)}, Vector3(1, 1, 0)},
        {Vector3(1, -1, 0), "reflect", {Vector3(0, 1, 0)}, Vector3(-1, -1, 0)},
        {Vector3(1, 2, 3), "dot", {Vector3(4, 5, 6)}, 32.0},
        {Vector3(0, 0, 0), "distance_to", {Vector3(2, 3, 6)}, 7.0},
        {Vector3(0, 0, 0), "distance_squared_to", {Vector3(2, 3, 6)}, 49.0},
        {Vector3(1, 2, 3), "linear_interpolate", {Vector3(3, 2, 1), -1}, Vector3(-1, 2, 5)},
        {Vector3(0.6f, 0.8f, 0), "is_normalized", {}, true},
    });
    // A 32-bit value of the posmod's zero keeps the positive sign.
    EXPECT_FALSE(std::signbit(vcall_on(Vector3(-1, 4, -0.0f), "posmod", {3}).operator Vector3().z));

    const Vector3 turned = vcall_on(Vector3(2, 0, 0), "slerp", {Vector3(0, 1, 0), 0.5});
    EXPECT_TRUE(turned.is_equal_approx(Vector3(SQRT2, SQRT2, 0)));
    // Opposite vectors have no rotation axis: the vector only shrinks by cos(θ·w).
    const Vector3 opposite = vcall_on(Vector3(1, 0, 0), "slerp", {Vector3(-1, 0, 0), 0.5});
    EXPECT_TRUE(opposite.is_equal_approx(Vector3(std::cos(float(PI) * 0.5f), 0, 0)));

    const Vector3 x = vcall_on(Vector3(1, 0, 0), "rotated", {Vector3(0, 0, 1), PI / 2});
    EXPECT_TRUE(x.is_equal_approx(Vector3(0, 1, 0)));
    const Vector3 nan = vcall_on(Vector3(1, 2, 3), "project", {Vector3()});
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
}

TEST_F(VectorMethodsTest, PlaneIntersectionsGiveNilWhereThereIsNone) {
    const Plane ground(0, 1, 0, 0);
    expect_cases({
        {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, -1, 0)}, Vector3(0, 0, 0)},
        {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, 1, 0)}, Variant()},
        {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(1, 0, 0)}, Variant()},
        {ground, "intersects_ray", {Vector3(3, 0, 0), Vector3(0, 1, 0)}, Vector3(3, 0, 0)},
        {ground, "intersects_segment", {Vector3(0, 1, 0), Vector3(0, -1, 0)}, Vector3(0, 0, 0)},
        {ground, "intersects_segment", {Vector3(0, 1, 0), Vector3(0, 2, 0)}, Variant()},
        {ground, "intersects_segment", {Vector3(0, 0, 0), Vector3(0, 1, 0)}, Vector3(0, 0, 0)},
        {ground, "intersects_segment", {Vector3(0, 1, 0), Vector3(5, 1, 0)}, Variant()},
        {ground, "intersect_3", {Plane(0, 1, 0, 3), Plane(1, 0, 0, 0)}, Variant()},
        {Plane(1, 0, 0, 1), "intersect_3", {Plane(0, 1, 0, 2), Plane(0, 0, 1, 3)}, Vector3(1, 2, 3)},
        {ground, "has_point", {Vector3(5, 0, 5)}, true},
        {ground, "has_point", {Vector3(0, 0.1f, 0)}, false},
        {ground, "has_point", {Vector3(0, 0.1f, 0), 0.2}, true},
        {ground, "is_point_over", {Vector3(1, 0, 1)}, false},
        {ground, "is_point_over", {Vector3(1, 0.5f, 1)}, true},
        {Plane(0, 2, 0, 3), "distance_to", {Vector3(0, 1, 0)}, -1.0},
        {Plane(0, 1, 0, 3), "project", {Vector3(1, 7, 2)}, Vector3(1, 3, 2)},
        {Plane(0, 0, 0, 5), "normalized", {}, Plane(0, 0, 0, 0)},
        {Plane(0, 2, 0, 3), "normalized", {}, Plane(0, 1, 0, 1.5f)},
        {Plane(0, 2, 0, 3), "center", {}, Vector3(0, 6, 0)},
        {Plane(0, 2, 0, 3), "get_any_point", {}, Vector3(0, 6, 0)},
        {ground, "is_equal_approx", {Plane(0, 1, 0, 0.000001f)}, true},
    });
    EXPECT_EQ(vcall_on(ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, 1, 0)}).get_type(), Variant::NIL);
}

TEST_F(VectorMethodsTest, QuatMethods) {
    expect_cases({
        {Quat(1, 2, 3, 4), "inverse", {}, Quat(-1, -2, -3, 4)},
        {Quat(1, 2, 3, 4), "length_squared", {}, 30.0},
        {Quat(1, 2, 3, 4), "dot", {Quat(1, 1, 1, 1)}, 10.0},
        {Quat(), "xform", {Vector3(1, 2, 3)}, Vector3(1, 2, 3)},
        {Quat(), "get_euler", {}, Vector3(0, 0, 0)},
        {Quat(0, 0, 0, 1), "is_normalized", {}, true},
        {Quat(0, 0, 0, 2), "is_normalized", {}, false},
        {Quat(0, 0, 0, 2), "length", {}, 2.0},
        {Quat(0, 0, 0, 2), "normalized", {}, Quat(0, 0, 0, 1)},
        {Quat(0.1f, 0, 0, 1), "is_equal_approx", {Quat(0.1f, 0, 0, 1.000001f)}, true},
    });
    const Quat nan = vcall_on(Quat(0, 0, 0, 0), "normalized");
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z) && std::isnan(nan.w));

    // A quarter turn about z takes x to y.
    const Quat quarter(Vector3(0, 0, 1), float(PI / 2));
    EXPECT_TRUE(vcall_on(quarter, "xform", {Vector3(1, 0, 0)}).operator Vector3().is_equal_approx(Vector3(0, 1, 0)));
    EXPECT_NEAR(vcall_on(Quat(), "angle_to", {quarter}).operator double(), PI / 2, 1e-6);

    const Quat a = Quat(Vector3(0, 1, 0), 0.3f);
    const Quat b = Quat(Vector3(0, 1, 0), 2.0f);
    EXPECT_EQ(vcall_on(a, "slerp", {b, 0}), Variant(a));
    EXPECT_TRUE(vcall_on(a, "slerp", {b, 1}).operator Quat().is_equal_approx(b));
    EXPECT_TRUE(vcall_on(a, "slerp", {-b, 1}).operator Quat().is_equal_approx(b)); // the shorter way round
    EXPECT_EQ(vcall_on(a, "slerpni", {Quat(a.x, a.y, a.z, a.w * 1.00001f), 0.5}), Variant(a));
    EXPECT_TRUE(vcall_on(a, "cubic_slerp", {b, a, b, 0}).operator Quat().is_equal_approx(a));
}

TEST_F(VectorMethodsTest, QuatSettersChangeTheValueAndReturnNothing) {
    Variant q = Quat(1, 2, 3, 4);
    EXPECT_EQ(vcall(q, "set_axis_angle", {Vector3(), 1.0}), Variant());
    EXPECT_EQ(q, Variant(Quat(0, 0, 0, 0)));

    EXPECT_EQ(vcall(q, "set_axis_angle", {Vector3(0, 0, 2), PI}), Variant());
    EXPECT_TRUE(q.operator Quat().is_equal_approx(Quat(0, 0, 1, std::cos(float(PI) * 0.5f))));

    EXPECT_EQ(vcall(q, "set_euler", {Vector3(0.1, 0.2, 0.3)}), Variant());
    EXPECT_TRUE(vcall(q, "get_euler").operator Vector3().is_equal_approx(Vector3(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(Variant::is_method_const(Variant::QUAT, "set_euler"));
}
