#include "core/math/aabb.h"
#include "core/vector.h"
#include "math_test_util.h"

namespace {

using math_test::expect_near;
using math_test::ReportCapture;

const AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));

TEST(AABB, PlaneIntersection) {
    EXPECT_TRUE(unit.intersects_plane(Plane(Vector3(0, 1, 0), 0)));   // bottom corners on it
    EXPECT_FALSE(unit.intersects_plane(Plane(Vector3(0, 1, 0), -1))); // every corner above
    EXPECT_FALSE(unit.intersects_plane(Plane(Vector3(0, 1, 0), 1)));  // every corner on or below
    EXPECT_TRUE(unit.intersects_plane(Plane(Vector3(1, 1, 1).normalized(), 0.8f)));
}

TEST(AABB, Intersection) {
    EXPECT_EQ(unit.intersection(AABB(Vector3(1, 0, 0), Vector3(1, 1, 1))),
              AABB(Vector3(1, 0, 0), Vector3(0, 1, 1)));
    EXPECT_EQ(unit.intersection(AABB(Vector3(1.5f, 0, 0), Vector3(1, 1, 1))), AABB());
    EXPECT_EQ(unit.intersection(AABB(Vector3(0.5f, -1, 0.25f), Vector3(1, 1.5f, 0.5f))),
              AABB(Vector3(0.5f, 0, 0.25f), Vector3(0.5f, 0.5f, 0.5f)));
}

TEST(AABB, LongestAndShortestAxes) {
    struct Case {
        Vector3 size;
        int longest, shortest;
    };
    const Case cases[] = {
        {{2, 2, 1}, 0, 2}, {{1, 3, 3}, 1, 0}, {{2, 1, 1}, 0, 1}, {{1, 1, 1}, 0, 0}, {{1, NAN, 2}, 2, 0},
    };
    const Vector3 units[] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    for (const Case& c : cases) {
        AABB b(Vector3(), c.size);
        EXPECT_EQ(b.get_longest_axis_index(), c.longest);
        EXPECT_EQ(b.get_longest_axis(), units[c.longest]);
        EXPECT_EQ(b.get_shortest_axis_index(), c.shortest);
        EXPECT_EQ(b.get_shortest_axis(), units[c.shortest]);
    }
}

TEST(AABB, SegmentClipping) {
    Vector3 pos, normal;
    EXPECT_TRUE(unit.intersects_segment(Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), &pos, &normal));
    expect_near(pos, Vector3(0, 0.5f, 0.5f));
    EXPECT_EQ(normal, Vector3(-1, 0, 0));
    EXPECT_TRUE(unit.intersects_segment(Vector3(0.5f, 3, 0.5f), Vector3(0.5f, 0.5f, 0.5f), &pos, &normal));
    expect_near(pos, Vector3(0.5f, 1, 0.5f));
    EXPECT_EQ(normal, Vector3(0, 1, 0));
    EXPECT_FALSE(unit.intersects_segment(Vector3(-1, 2, 0.5f), Vector3(2, 2, 0.5f)));
    // A point-sized box is hit by a segment through it.
    EXPECT_TRUE(AABB(Vector3(1, 1, 1), Vector3()).intersects_segment(Vector3(0, 0, 0), Vector3(2, 2, 2)));
}

TEST(AABB, Ray) {
    EXPECT_TRUE(unit.intersects_ray(Vector3(-1, 0.5f, 0.5f), Vector3(1, 0, 0)));
    EXPECT_FALSE(unit.intersects_ray(Vector3(-1, 0.5f, 0.5f), Vector3(-1, 0, 0))); // far < 0
    EXPECT_FALSE(unit.intersects_ray(Vector3(-1, 0.5f, 0.5f), Vector3(0, 1, 0)));  // x outside, zero dir
    EXPECT_FALSE(unit.intersects_ray(Vector3(-1, 3, 0.5f), Vector3(1, 0, 0)));

    Vector3 pos, normal;
    ASSERT_TRUE(unit.intersects_ray(Vector3(0.5f, 5, 0.5f), Vector3(0, -2, 0), &pos, &normal));
    expect_near(pos, Vector3(0.5f, 1, 0.5f));
    EXPECT_EQ(normal, Vector3(0, 1, 0));
    ASSERT_TRUE(unit.intersects_ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 1, 0), &pos, &normal));
    EXPECT_EQ(pos, Vector3(0.5f, 0.5f, 0.5f)); // starts inside
    EXPECT_EQ(normal, Vector3());
}

TEST(AABB, Edges) {
    const AABB b(Vector3(1, 2, 3), Vector3(1, 1, 1));
    Vector3 from, to;
    b.get_edge(0, from, to);
    EXPECT_EQ(from, Vector3(2, 2, 3));
    EXPECT_EQ(to, Vector3(1, 2, 3));
    b.get_edge(6, from, to);
    EXPECT_EQ(from, Vector3(2, 3, 4));
    EXPECT_EQ(to, Vector3(1, 3, 4));
    // Every edge has length one and runs along one axis.
    for (int i = 0; i < 12; i++) {
        b.get_edge(i, from, to);
        EXPECT_EQ((to - from).abs().length_squared(), 1) << i;
    }

    ReportCapture capture;
    from = to = Vector3(9, 9, 9);
    b.get_edge(12, from, to);
    b.get_edge(-1, from, to);
    EXPECT_EQ(from, Vector3(9, 9, 9));
    EXPECT_EQ(to, Vector3(9, 9, 9));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].function, "get_edge");
    EXPECT_EQ(capture.reports[0].error, "Index p_edge = 12 is out of bounds (12 = 12).");
}

TEST(AABB, BuildAndGrow) {
    AABB b(Vector3(5, 5, 5), Vector3(1, 1, 1));
    EXPECT_FALSE(b.create_from_points(Vector<Vector3>()));
    EXPECT_EQ(b, AABB(Vector3(5, 5, 5), Vector3(1, 1, 1)));
    EXPECT_TRUE(
        b.create_from_points(Vector<Vector3>{Vector3(1, -2, 3), Vector3(-1, 4, 0), Vector3(0, 0, 5)}));
    EXPECT_EQ(b, AABB(Vector3(-1, -2, 0), Vector3(2, 6, 5)));

    EXPECT_EQ(unit.merge(AABB(Vector3(2, -1, 0), Vector3(1, 1, 1))),
              AABB(Vector3(0, -1, 0), Vector3(3, 2, 1)));
    EXPECT_EQ(unit.expand(Vector3(-1, 0.5f, 3)), AABB(Vector3(-1, 0, 0), Vector3(2, 1, 3)));
    EXPECT_EQ(unit.grow(0.5f), AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(2, 2, 2)));
    EXPECT_EQ(AABB(Vector3(), Vector3(2, 3, 4)).get_area(), 24);
    EXPECT_TRUE(unit.is_equal_approx(AABB(Vector3(0, 0, 0.000001f), Vector3(1, 1, 1))));
}

} // namespace
