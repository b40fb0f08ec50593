// The built-in methods of AABB, Transform2D, Basis and Transform, called by
// name as scripts call them. Where a method is the standard formula it is
// checked against Eigen.

#include <gtest/gtest.h>

#include <cmath>
#include <eigen3/Eigen/Geometry>

#include "tests/core/report_catcher.h"
#include "tests/core/variant_methods_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::vcall_on;

class TransformMethodsTest : public orvik::test::VariantMethodsTestBase {};

struct XformCase {
    Variant self;
    const char* method;
    std::initializer_list<Variant> args;
    Variant expected;
};

void expect_xform_cases(std::initializer_list<XformCase> p_cases) {
    for (const XformCase& c : p_cases) {
        const Variant got = vcall_on(c.self, c.method, c.args);
        EXPECT_EQ(got, c.expected) << c.method << " gave " << String(got).utf8().get_data();
        EXPECT_EQ(got.get_type(), c.expected.get_type()) << c.method;
    }
}

const float HALF_PI = float(Math_PI / 2);

Eigen::Matrix3f to_eigen(const Basis& p_b) {
    Eigen::Matrix3f m;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) m(i, j) = p_b[i][j];
    return m;
}

void expect_basis_near(const Basis& p_got, const Eigen::Matrix3f& p_want) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(p_got[i][j], p_want(i, j), 1e-6) << i << "," << j;
}

// A transform with rotation, non-uniform scale and translation.
Transform sample_transform() {
    return Transform(Basis(Vector3(1, 2, 3).normalized(), 0.7f).scaled(Vector3(1, 2, 0.5f)), Vector3(4, -2, 9));
}

} // namespace

TEST_F(TransformMethodsTest, AABBMethods) {
    const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    const AABB next(Vector3(1, 0, 0), Vector3(1, 1, 1));
    const AABB box(Vector3(0, 0, 0), Vector3(1, 2, 3));
    const AABB two(Vector3(0, 0, 0), Vector3(2, 2, 2));
    expect_xform_cases({
        {AABB(Vector3(1, 1, 1), Vector3(-2, 3, -4)), "abs", {}, AABB(Vector3(-1, 1, -3), Vector3(2, 3, 4))},
        {AABB(Vector3(), Vector3(1, 0, 1)), "has_no_area", {}, true},
        {AABB(Vector3(), Vector3(1, 0, 1)), "has_no_surface", {}, false},
        {AABB(), "has_no_area", {}, true},
        {AABB(), "has_no_surface", {}, true},
        {AABB(Vector3(), Vector3(2, -1, 3)), "get_area", {}, -6.0},
        {box, "get_center", {}, Vector3(0.5f, 1, 1.5f)},
        {box, "has_point", {Vector3(1, 2, 3)}, true},
        {box, "has_point", {Vector3(1, 2, 3.001f)}, false},
        {box, "has_point", {Vector3(-0.001f, 0, 0)}, false},
        {unit, "intersects", {next}, false},
        {unit, "intersects", {AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 1))}, true},
        {unit, "intersection", {next}, AABB(Vector3(1, 0, 0), Vector3(0, 1, 1))},
        {unit, "intersection", {AABB(Vector3(3, 0, 0), Vector3(1, 1, 1))}, AABB()},
        {unit, "merge", {next}, AABB(Vector3(0, 0, 0), Vector3(2, 1, 1))},
        {unit, "encloses", {unit}, false},
        {two, "encloses", {unit}, true},
        {two, "encloses", {AABB(Vector3(1, 1, 1), Vector3(1, 1, 1))}, false},
        {box, "get_support", {Vector3(1, -1, 0)}, Vector3(0, 2, 3)},
        {box, "get_endpoint", {5}, Vector3(1, 0, 3)},
        {box, "get_endpoint", {2}, Vector3(0, 2, 0)},
        {AABB(Vector3(), Vector3(2, 2, 1)), "get_longest_axis_index", {}, 0},
        {AABB(Vector3(), Vector3(2, 2, 1)), "get_longest_axis", {}, Vector3(1, 0, 0)},
        {AABB(Vector3(), Vector3(2, 2, 1)), "get_shortest_axis_index", {}, 2},
        {AABB(Vector3(), Vector3(2, 2, 1)), "get_shortest_axis", {}, Vector3(0, 0, 1)},
        {two, "get_longest_axis_index", {}, 0},
        {two, "get_shortest_axis_index", {}, 0},
        {box, "get_longest_axis_size", {}, 3.0},
        {box, "get_shortest_axis_size", {}, 1.0},
        {unit, "grow", {-1}, AABB(Vector3(1, 1, 1), Vector3(-1, -1, -1))},
        {unit, "expand", {Vector3(-1, 0.5f, 4)}, AABB(Vector3(-1, 0, 0), Vector3(2, 1, 4))},
        {unit, "intersects_plane", {Plane(0, 1, 0, 0)}, true},
        {unit, "intersects_plane", {Plane(0, 1, 0, -1)}, false},
        {unit, "intersects_segment", {Vector3(0.2f, 0.2f, 0.2f), Vector3(0.8f, 0.8f, 0.8f)}, true},
        {unit, "intersects_segment", {Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f)}, true},
        {unit, "intersects_segment", {Vector3(2, 2, 2), Vector3(2, 2, 2)}, false},
        {unit, "intersects_segment", {Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f)}, true},
        {unit, "is_equal_approx", {AABB(Vector3(0, 0, 0.000001f), Vector3(1, 1, 1))}, true},
    });
}

TEST_F(TransformMethodsTest, AABBEndpointOutsideTheEightCornersReports) {
    const AABB box(Vector3(0, 0, 0), Vector3(1, 2, 3));
    for (int idx : {8, -1}) {
        ReportCatcher reports;
        EXPECT_EQ(vcall_on(box, "get_endpoint", {idx}), Variant(Vector3()));
        ASSERT_EQ(reports.count(), 1u) << idx;
        EXPECT_EQ(reports.last().function, "get_endpoint");
        EXPECT_EQ(reports.last().error, "Method failed. Returning: Vector3()");
    }
    ReportCatcher reports;
    vcall_on(AABB(Vector3(), Vector3(1, 1, 1)), "grow", {-1});
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(TransformMethodsTest, Transform2DMethods) {
    const Transform2D doubling(2, 0, 0, 2, 0, 0);
    const Transform2D moved(1, 0, 0, 1, 1, 0);
    const Transform2D turned(0, 1, -1, 0, 3, 4); // a quarter turn, then moved
    expect_xform_cases({
        {Transform2D(2, 0, 0, -3, 0, 0), "get_scale", {}, Vector2(2, -3)},
        {Transform2D(-2, 0, 0, -3, 0, 0), "get_scale", {}, Vector2(2, 3)},
        {turned, "get_origin", {}, Vector2(3, 4)},
        {turned, "get_rotation", {}, double(HALF_PI)},
        {turned, "xform", {Vector2(1, 2)}, Vector2(1, 5)},
        {turned, "xform_inv", {Vector2(1, 5)}, Vector2(1, 2)},
        {turned, "basis_xform", {Vector2(1, 2)}, Vector2(-2, 1)},
        {turned, "basis_xform_inv", {Vector2(-2, 1)}, Vector2(1, 2)},
        {turned, "xform", {Rect2(0, 0, 1, 2)}, Rect2(1, 4, 2, 1)},
        {turned, "xform_inv", {Rect2(1, 4, 2, 1)}, Rect2(0, 0, 1, 2)},
        {turned, "xform", {Vector3(1, 2, 3)}, Variant()},
        {turned, "xform", {Variant()}, Variant()},
        {turned, "xform_inv", {Transform2D()}, Variant()},
        {turned, "basis_xform", {Vector3(1, 2, 3)}, Variant()},
        {turned, "basis_xform_inv", {Rect2()}, Variant()},
        {doubling, "scaled", {Vector2(2, 2)}, Transform2D(4, 0, 0, 4, 0, 0)},
        {Transform2D(1, 0, 0, 1, 1, 2), "scaled", {Vector2(2, 3)}, Transform2D(2, 0, 0, 3, 2, 6)},
        {Transform2D(0, 1, -1, 0, 0, 0), "translated", {Vector2(1, 0)}, Transform2D(0, 1, -1, 0, 0, 1)},
        {doubling, "affine_inverse", {}, Transform2D(0.5f, 0, 0, 0.5f, 0, 0)},
        {turned, "inverse", {}, Transform2D(0, -1, 1, 0, -4, 3)},
        {Transform2D(2, 0, 1, 1, 5, 5), "orthonormalized", {}, Transform2D(1, 0, 0, 1, 5, 5)},
        {doubling, "is_equal_approx", {Transform2D(2, 0, 0, 2.000001f, 0, 0)}, true},
    });
    // Only an orthonormal basis maps back with xform_inv; affine_inverse maps back any invertible one.
    const Vector2 v(3, -1);
    const Vector2 out = vcall_on(doubling, "xform", {v});
    EXPECT_EQ(vcall_on(doubling, "xform_inv", {out}), Variant(v * 4));
    EXPECT_EQ(vcall_on(vcall_on(doubling, "affine_inverse"), "xform", {out}), Variant(v));

    const Transform2D r = vcall_on(moved, "rotated", {HALF_PI});
    EXPECT_TRUE(r.is_equal_approx(Transform2D(0, 1, -1, 0, 0, 1))) << String(r).utf8().get_data();

    const Transform2D flat = vcall_on(Transform2D(1, 1, 2, 2, 0, 0), "affine_inverse");
    EXPECT_FALSE(std::isfinite(flat.elements[0].x));

    const Transform2D halfway = vcall_on(Transform2D(), "interpolate_with", {Transform2D(HALF_PI, Vector2(2, 4)), 0.5});
    EXPECT_TRUE(halfway.is_equal_approx(Transform2D(HALF_PI / 2, Vector2(1, 2))));
}

TEST_F(TransformMethodsTest, Transform2DMapsPoolArraysIntoNewArrays) {
    const Transform2D turned(0, 1, -1, 0, 3, 4);
    PoolVector<Vector2> points;
    points.push_back(Vector2(1, 2));
    points.push_back(Vector2(0, 0));
    const Variant arg = points;
    const PoolVector<Vector2> mapped = vcall_on(turned, "xform", {arg});
    ASSERT_EQ(mapped.size(), 2);
    EXPECT_EQ(mapped[0], Vector2(1, 5));
    EXPECT_EQ(mapped[1], Vector2(3, 4));
    EXPECT_FALSE(mapped.is_same(points));
    EXPECT_EQ(points[0], Vector2(1, 2));
    const PoolVector<Vector2> back = vcall_on(turned, "xform_inv", {Variant(mapped)});
    EXPECT_EQ(back[0], Vector2(1, 2));

    const Variant empty = vcall_on(turned, "xform", {Variant(PoolVector<Vector2>())});
    EXPECT_EQ(empty.get_type(), Variant::POOL_VECTOR2_ARRAY);
    EXPECT_EQ(empty.operator PoolVector<Vector2>().size(), 0);
}

TEST_F(TransformMethodsTest, BasisMethods) {
    const Basis scaled234(2, 0, 0, 0, 3, 0, 0, 0, 4);
    const Basis off(1.1f, 0, 0, 0, 1, 0, 0, 0, 1);
    const Basis m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    expect_xform_cases({
        {scaled234, "determinant", {}, 24.0},
        {m, "determinant", {}, -3.0},
        {Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), "get_scale", {}, Vector3(-1, -1, -1)},
        {Basis(), "is_equal_approx", {off}, false},
        {Basis(), "is_equal_approx", {off, 0.5}, false},
        {Basis(), "is_equal_approx", {off, "text"}, false},
        {Basis(), "is_equal_approx", {Basis(1.000001f, 0, 0, 0, 1, 0, 0, 0, 1), 0}, true},
        {m, "tdotx", {Vector3(1, 1, 1)}, 12.0},
        {m, "tdoty", {Vector3(1, 0, 0)}, 2.0},
        {m, "tdotz", {Vector3(0, 0, 1)}, 10.0},
        {m, "xform", {Vector3(1, 0, 0)}, Vector3(1, 4, 7)},
        {m, "xform_inv", {Vector3(1, 0, 0)}, Vector3(1, 2, 3)},
        {m, "xform", {Vector2(1, 2)}, Vector3(5, 14, 23)},
        {m, "transposed", {}, Basis(1, 4, 7, 2, 5, 8, 3, 6, 10)},
        {m, "scaled", {Vector3(1, 2, 3)}, Basis(1, 2, 3, 8, 10, 12, 21, 24, 30)},
        {Basis(), "get_orthogonal_index", {}, 0},
        {Basis(0.4f, -0.3f, 0.1f, 0.2f, 0.5f, -0.5f, 0, 0, 0.49f), "get_orthogonal_index", {}, 0},
        {Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), "get_orthogonal_index", {}, 1},
    });
    const Vector3 euler = vcall_on(Basis(), "get_euler");
    EXPECT_EQ(euler, Vector3(0, 0, 0));
    EXPECT_TRUE(std::signbit(euler.x)); // the pure x rotation case: atan2(-0.0, 1)

    const Basis singular = vcall_on(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), "inverse");
    EXPECT_FALSE(std::isfinite(singular[0][0]));

    // xform_inv undoes xform for a rotation only.
    const Basis rot(Vector3(0, 1, 0), 0.6f);
    const Vector3 v(1, 2, 3);
    EXPECT_TRUE(vcall_on(rot, "xform_inv", {vcall_on(rot, "xform", {v})}).operator Vector3().is_equal_approx(v));
    const Basis two(2, 0, 0, 0, 2, 0, 0, 0, 2);
    EXPECT_EQ(vcall_on(two, "xform_inv", {vcall_on(two, "xform", {v})}), Variant(v * 4));
}

TEST_F(TransformMethodsTest, BasisAgreesWithEigen) {
    const Basis m = Basis(Vector3(1, 2, 3).normalized(), 0.7f).scaled(Vector3(1, 2, 0.5f));
    expect_basis_near(vcall_on(m, "inverse"), to_eigen(m).inverse());
    expect_basis_near(vcall_on(m, "transposed"), to_eigen(m).transpose());
    EXPECT_NEAR(vcall_on(m, "determinant").operator double(), to_eigen(m).determinant(), 1e-6);

    const Eigen::Vector3f axis = Eigen::Vector3f(0.3f, -1, 0.2f).normalized();
    const Basis rotated = vcall_on(m, "rotated", {Vector3(axis.x(), axis.y(), axis.z()), 1.2});
    expect_basis_near(rotated, Eigen::AngleAxisf(1.2f, axis).toRotationMatrix() * to_eigen(m));

    const Basis rot(Vector3(1, 2, 3).normalized(), 0.7f);
    const Quat q = vcall_on(rot.scaled(Vector3(2, 2, 2)), "get_rotation_quat");
    const Eigen::Quaternionf want(to_eigen(rot));
    const float sign = (q.w < 0) == (want.w() < 0) ? 1.0f : -1.0f;
    EXPECT_NEAR(q.x, sign * want.x(), 1e-6);
    EXPECT_NEAR(q.y, sign * want.y(), 1e-6);
    EXPECT_NEAR(q.z, sign * want.z(), 1e-6);
    EXPECT_NEAR(q.w, sign * want.w(), 1e-6);

    const Basis other(Vector3(0, 0, 1), 1.0f);
    const Basis half = vcall_on(rot, "slerp", {other, 0.5});
    const Eigen::Quaternionf mid = Eigen::Quaternionf(to_eigen(rot)).slerp(0.5f, Eigen::Quaternionf(to_eigen(other)));
    expect_basis_near(half, mid.toRotationMatrix());
}

TEST_F(TransformMethodsTest, TransformXformDispatchesOnTheArgumentType) {
    const Transform stretch(Basis(2, 0, 0, 0, 1, 0, 0, 0, 1), Vector3());
    const Transform turn45(Basis(Vector3(0, 0, 1), float(Math_PI / 4)), Vector3());
    expect_xform_cases({
        {stretch, "xform", {Plane(1, 0, 0, 1)}, Plane(1, 0, 0, 2)},
        {stretch, "xform_inv", {Plane(1, 0, 0, 1)}, Plane(1, 0, 0, 0.5f)},
        {stretch, "xform", {Vector2(1, 2)}, Variant()},
        {stretch, "xform", {Transform()}, Variant()},
        {stretch, "xform_inv", {Variant()}, Variant()},
        {Transform(Basis(), Vector3(1, 2, 3)), "xform", {Vector3(1, 1, 1)}, Vector3(2, 3, 4)},
        {Transform(Basis(), Vector3(1, 2, 3)), "xform_inv", {Vector3(2, 3, 4)}, Vector3(1, 1, 1)},
        {stretch, "xform", {AABB(Vector3(-1, 0, 0), Vector3(1, 1, 1))}, AABB(Vector3(-2, 0, 0), Vector3(2, 1, 1))},
    });
    const AABB unit(Vector3(), Vector3(1, 1, 1));
    const AABB turned = vcall_on(turn45, "xform", {unit});
    EXPECT_NEAR(turned.size.x, std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(turned.size.y, std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(turned.size.z, 1.0, 1e-6);
    const AABB back = vcall_on(turn45, "xform_inv", {turned});
    EXPECT_TRUE(back.grow(1e-5f).encloses(unit));
    EXPECT_GT(back.size.x, 1.5f); // a box, turned and back, only grows

    // A point on the plane maps onto the mapped plane, under any invertible transform.
    const Transform t = sample_transform();
    const Plane p(Vector3(1, -2, 0.5f).normalized(), 1.5f);
    const Plane mapped = vcall_on(t, "xform", {p});
    const Vector3 on_plane = p.normal * p.d + p.get_any_perpendicular_normal() * 3.0f;
    EXPECT_NEAR(mapped.distance_to(t.xform(on_plane)), 0, 1e-4);
    const Plane back_plane = vcall_on(t, "xform_inv", {mapped});
    EXPECT_TRUE(back_plane.normal.is_equal_approx(p.normal));
    EXPECT_NEAR(back_plane.d, p.d, 1e-4);
}

TEST_F(TransformMethodsTest, TransformMapsPoolArraysIntoNewArrays) {
    const Transform t = sample_transform();
    PoolVector<Vector3> points;
    for (int i = 0; i < 5; i++) points.push_back(Vector3(float(i), float(-i), 2.0f * float(i)));
    const Variant arg = points;
    const PoolVector<Vector3> mapped = vcall_on(t, "xform", {arg});
    ASSERT_EQ(mapped.size(), 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(mapped[i], t.xform(points[i]));
    EXPECT_EQ(points[1], Vector3(1, -1, 2));
    const PoolVector<Vector3> back = vcall_on(t, "xform_inv", {Variant(mapped)});
    for (int i = 0; i < 5; i++) EXPECT_EQ(back[i], t.xform_inv(mapped[i]));

    for (const char* method : {"xform", "xform_inv"}) {
        const Variant empty = vcall_on(t, method, {Variant(PoolVector<Vector3>())});
        EXPECT_EQ(empty.get_type(), Variant::POOL_VECTOR3_ARRAY);
        EXPECT_EQ(empty.operator PoolVector<Vector3>().size(), 0);
    }
}

TEST_F(TransformMethodsTest, TransformMethods) {
    const Transform t = sample_transform();
    Eigen::Affine3f e = Eigen::Affine3f::Identity();
    e.linear() = to_eigen(t.basis);
    e.translation() = Eigen::Vector3f(t.origin.x, t.origin.y, t.origin.z);
    const Transform inv = vcall_on(t, "affine_inverse");
    const Eigen::Affine3f e_inv = e.inverse();
    expect_basis_near(inv.basis, e_inv.linear());
    EXPECT_NEAR(inv.origin.x, e_inv.translation().x(), 1e-5);
    EXPECT_NEAR(inv.origin.y, e_inv.translation().y(), 1e-5);
    EXPECT_NEAR(inv.origin.z, e_inv.translation().z(), 1e-5);
    const Vector3 p = vcall_on(t, "xform", {Vector3(1, 2, 3)});
    const Eigen::Vector3f want = e * Eigen::Vector3f(1, 2, 3);
    EXPECT_NEAR(p.x, want.x(), 1e-5);
    EXPECT_NEAR(p.y, want.y(), 1e-5);
    EXPECT_NEAR(p.z, want.z(), 1e-5);

    const Transform shifted(Basis(), Vector3(1, 0, 0));
    const Transform spun = vcall_on(shifted, "rotated", {Vector3(0, 1, 0), Math_PI});
    EXPECT_TRUE(spun.origin.is_equal_approx(Vector3(-1, 0, 0)));
    const Transform x_along_z(Basis(0, 0, 0, 0, 1, 0, 2, 0, 0), Vector3());
    EXPECT_EQ(vcall_on(x_along_z, "translated", {Vector3(1, 0, 0)}).operator Transform().origin, Vector3(0, 0, 2));
    const Transform doubled = vcall_on(Transform(Basis(), Vector3(1, 2, 3)), "scaled", {Vector3(2, 2, 2)});
    EXPECT_EQ(doubled, Transform(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(2, 4, 6)));

    expect_xform_cases({
        {Transform(), "looking_at", {Vector3(0, 0, -1), Vector3(0, 1, 0)}, Transform()},
        {Transform(), "looking_at", {Vector3(0, 1, 0), Vector3(0, 1, 0)}, Transform(Basis(0, 0, 0, 0, 0, -1, 0, 0, 0), Vector3())},
        {Transform(), "inverse", {}, Transform()},
        {Transform(Basis(), Vector3(1, 2, 3)), "inverse", {}, Transform(Basis(), Vector3(-1, -2, -3))},
        {Transform(Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), Vector3(7, 0, 0)), "orthonormalized", {},
         Transform(Basis(), Vector3(7, 0, 0))},
        {Transform(), "is_equal_approx", {Transform(Basis(), Vector3(0, 0.000001f, 0))}, true},
    });
    const Transform half = vcall_on(Transform(), "interpolate_with", {Transform(Basis(Vector3(0, 1, 0), 1.0f), Vector3(2, 0, 0)), 0.5});
    EXPECT_TRUE(half.is_equal_approx(Transform(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 0, 0))));
}
