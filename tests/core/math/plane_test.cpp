#include "core/math/plane.h"
#include "math_test_util.h"

namespace {

using math_test::expect_near;

TEST(Plane, Normalize) {
    EXPECT_EQ(Plane(Vector3(0, 0, 3), 6).normalized(), Plane(Vector3(0, 0, 1), 2));
    EXPECT_EQ(Plane(Vector3(0, 0, 0), 5).normalized(), Plane(0, 0, 0, 0));
}

TEST(Plane, AnyPerpendicularNormal) {
    const Vector3 normals[] = {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0.6f, 0.8f, 0),
                               Vector3(0.995f, 0.0998f, 0).normalized()};
    for (const Vector3& n : normals) {
        Vector3 p = Plane(n, 1).get_any_perpendicular_normal();
        EXPECT_NEAR(p.dot(n), 0, 1e-6);
        EXPECT_NEAR(p.length(), 1, 1e-6);
    }
    expect_near(Plane(Vector3(1, 0, 0), 0).get_any_perpendicular_normal(), Vector3(0, 1, 0));
}

TEST(Plane, IntersectThree) {
    Vector3 p;
    ASSERT_TRUE(
        Plane(Vector3(1, 0, 0), 1).intersect_3(Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, 0, 1), 3), &p));
    expect_near(p, Vector3(1, 2, 3));
    Vector3 untouched(7, 7, 7);
    EXPECT_FALSE(Plane(Vector3(1, 0, 0), 1)
                     .intersect_3(Plane(Vector3(1, 0, 0), 2), Plane(Vector3(0, 0, 1), 3), &untouched));
    EXPECT_EQ(untouched, Vector3(7, 7, 7));
}

TEST(Plane, RayAndSegment) {
    const Plane ground(Vector3(0, 1, 0), 0);
    Vector3 p(9, 9, 9);
    EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, -1, 0), &p));
    expect_near(p, Vector3(0, 0, 0));
    EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, 0.5f, 0), &p));
    EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(5, 1, 0), &p)); // parallel
    // Reaching the plane exactly at the end counts.
    EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(0, 0, 0), &p));

    EXPECT_FALSE(ground.intersects_ray(Vector3(0, 1, 0), Vector3(0, 1, 0), &p));
    EXPECT_TRUE(ground.intersects_ray(Vector3(0, 1, 0), Vector3(0, -1, 0), &p));
    expect_near(p, Vector3(0, 0, 0));
    EXPECT_TRUE(ground.intersects_ray(Vector3(3, 2, 1), Vector3(0, -2, 0), &p));
    expect_near(p, Vector3(3, 0, 1));
    EXPECT_FALSE(ground.intersects_ray(Vector3(0, 1, 0), Vector3(1, 0, 0), &p));
    // A hit within the tolerance behind the origin is accepted.
    EXPECT_TRUE(ground.intersects_ray(Vector3(0, -0.000005f, 0), Vector3(0, -1, 0), &p));
}

TEST(Plane, ApproximateEquality) {
    EXPECT_TRUE(Plane(0, 1, 0, 5).is_equal_approx(Plane(0, 1.000001f, 0, 5.00001f)));
    EXPECT_FALSE(Plane(0, 1, 0, 5).is_equal_approx(Plane(0, 1, 0, 5.001f)));
}

} // namespace
