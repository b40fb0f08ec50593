#include <gtest/gtest.h>

#include <cmath>

#include "core/math/face3.h"
#include "core/ustring.h"
#include "math_test_util.h"

namespace {

using math_test::expect_near;
using math_test::ReportCapture;

const Face3 UNIT(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));

TEST(Face3, PlaneAreaAndDegeneracy) {
    expect_near(UNIT.get_plane().normal, Vector3(0, 0, -1));
    expect_near(UNIT.get_plane(COUNTER_CLOCKWISE).normal, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(UNIT.get_area(), 0.5f);
    EXPECT_FALSE(UNIT.is_degenerate());
    const Face3 flat(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_TRUE(flat.is_degenerate());
    EXPECT_EQ(flat.get_plane(), Plane(Vector3(), 0));
    EXPECT_EQ(flat.get_area(), 0);
    EXPECT_EQ(String(UNIT), "0, 0, 0, 1, 0, 0, 0, 1, 0");
    // Taken against the origin: moving the triangle across it flips the answer.
    const Face3 up(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1));
    const Face3 down(Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(0, 1, -1));
    EXPECT_NE(up.get_clock_dir(), down.get_clock_dir());
}

TEST(Face3, SplitByPlane) {
    const Plane z0(Vector3(0, 0, 1), 0);
    Face3 out[3];
    bool over[3];
    // Entirely above, then entirely below.
    const Face3 high(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 2));
    ASSERT_EQ(high.split_by_plane(z0, out, over), 1);
    EXPECT_TRUE(over[0]);
    expect_near(out[0].vertex[2], high.vertex[2]);
    ASSERT_EQ(high.split_by_plane(Plane(Vector3(0, 0, 1), 5), out, over), 1);
    EXPECT_FALSE(over[0]);

    // V0 above, V1 and V2 below: one piece above, two below.
    const Face3 f(Vector3(0, 0, 1), Vector3(1, 0, -1), Vector3(0, 1, -1));
    ASSERT_EQ(f.split_by_plane(z0, out, over), 3);
    EXPECT_TRUE(over[0]);
    EXPECT_FALSE(over[1]);
    EXPECT_FALSE(over[2]);
    const Vector3 x01(0.5f, 0, 0), x20(0, 0.5f, 0);
    expect_near(out[0].vertex[0], f.vertex[0]);
    expect_near(out[0].vertex[1], x01);
    expect_near(out[0].vertex[2], x20);
    expect_near(out[1].vertex[0], x01);
    expect_near(out[2].vertex[1], x20);

    // All three in the plane: itself twice, above then below.
    const Face3 in(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    ASSERT_EQ(in.split_by_plane(z0, out, over), 2);
    EXPECT_TRUE(over[0]);
    EXPECT_FALSE(over[1]);
}

TEST(Face3, SplitByPlaneReports) {
    const Plane z0(Vector3(0, 0, 1), 0);
    Face3 out[3];
    bool over[3];
    struct Case {
        Face3 face;
        const char* condition;
    } cases[] = {
        {Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)), "Condition \"is_degenerate()\" is true. Returned: 0"},
        {Face3(Vector3(0, 0, 0), Vector3(1, 0, 1), Vector3(1, 1, -1)),
         "Condition \"above_count >= 4 && below_count >= 4\" is true. Returned: 0"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        out[0] = Face3(Vector3(9, 9, 9), Vector3(), Vector3());
        EXPECT_EQ(c.face.split_by_plane(z0, out, over), 0);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.condition);
        EXPECT_EQ(capture.reports[0].function, "split_by_plane");
        expect_near(out[0].vertex[0], Vector3(9, 9, 9));
    }
}

TEST(Face3, RayAndSegment) {
    struct Case {
        Vector3 from, to_or_dir;
        bool segment, hit;
    } cases[] = {
        {Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1), false, true},
        {Vector3(0.25f, 0.25f, 1), Vector3(0, 0, 1), false, false},    // Points away.
        {Vector3(0.25f, 0.25f, 0), Vector3(0, 0, -1), false, false},   // Starts on the plane.
        {Vector3(0.5f, 0, 1), Vector3(0, 0, -1), false, true},         // Through an edge.
        {Vector3(1, 0, 1), Vector3(0, 0, -1), false, true},            // Through a corner.
        {Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, 0), true, true},   // Ends on it (t = 1).
        {Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, 0.5f), true, false},
        {Vector3(0, 0, 1), Vector3(1, 0, 0), false, false},            // Parallel.
    };
    for (const Case& c : cases) {
        Vector3 p(7, 7, 7);
        const bool hit = c.segment ? UNIT.intersects_segment(c.from, c.to_or_dir, &p)
                                   : UNIT.intersects_ray(c.from, c.to_or_dir, &p);
        EXPECT_EQ(hit, c.hit) << String(c.from).utf8().get_data() << " " << c.segment;
        if (hit) EXPECT_NEAR(p.z, 0, 1e-6);
        if (!hit) expect_near(p, Vector3(7, 7, 7));
    }
    EXPECT_TRUE(UNIT.intersects_ray(Vector3(0.1f, 0.1f, 1), Vector3(0, 0, -1)));
}

TEST(Face3, AabbSupportAndRange) {
    EXPECT_TRUE(UNIT.intersects_aabb(AABB(Vector3(0.1f, 0.1f, -0.1f), Vector3(0.1f, 0.1f, 0.2f))));
    EXPECT_FALSE(UNIT.intersects_aabb(AABB(Vector3(0.6f, 0.6f, -0.1f), Vector3(0.3f, 0.3f, 0.2f))));  // Past the hypotenuse.
    EXPECT_FALSE(UNIT.intersects_aabb(AABB(Vector3(0.1f, 0.1f, 0.1f), Vector3(0.1f, 0.1f, 0.1f))));
    EXPECT_TRUE(UNIT.intersects_aabb(AABB(Vector3(1, 0, -1), Vector3(1, 1, 2))));  // Touches a corner.

    Vector3 out[3];
    int count = 99;
    UNIT.get_support(Vector3(0, 0, -1), Transform(), out, &count, 0);
    EXPECT_EQ(count, 99);
    UNIT.get_support(Vector3(0, 0, -1), Transform(), out, &count, 2);
    EXPECT_EQ(count, 2);
    expect_near(out[0], UNIT.vertex[0]);
    expect_near(out[1], UNIT.vertex[1]);
    UNIT.get_support(Vector3(1, 0, 0), Transform(), out, &count, 3);
    EXPECT_EQ(count, 1);
    expect_near(out[0], Vector3(1, 0, 0));

    real_t lo = 0, hi = 0;
    UNIT.project_range(Vector3(1, 1, 0), Transform(Basis(), Vector3(0, 0, 5)), lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
}

TEST(Face3, ClosestPoint) {
    expect_near(UNIT.get_closest_point_to(Vector3(0.25f, 0.25f, 3)), Vector3(0.25f, 0.25f, 0));
    expect_near(UNIT.get_closest_point_to(Vector3(2, -1, 0)), Vector3(1, 0, 0));
    expect_near(UNIT.get_closest_point_to(Vector3(1, 1, 0)), Vector3(0.5f, 0.5f, 0));
    // Coincident corners: no division by zero, the longest edge (or the corner) instead.
    const Face3 point(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3));
    expect_near(point.get_closest_point_to(Vector3(5, 5, 5)), Vector3(1, 2, 3));
    const Face3 segment(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(2, 0, 0));
    expect_near(segment.get_closest_point_to(Vector3(1.5f, 4, 0)), Vector3(1.5f, 0, 0));
    const Face3 collinear(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0));
    expect_near(collinear.get_closest_point_to(Vector3(5, 1, 0)), Vector3(3, 0, 0));
}

TEST(Face3, RandomPointStaysInside) {
    for (int i = 0; i < 200; i++) {
        const Vector3 p = UNIT.get_random_point_inside();
        EXPECT_GE(p.x, -1e-6f);
        EXPECT_GE(p.y, -1e-6f);
        EXPECT_LE(p.x + p.y, 1 + 1e-6f);
        EXPECT_EQ(p.z, 0);
    }
}

}  // namespace
