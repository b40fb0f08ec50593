// The script geometry singleton called by name: the small 2D and 3D tests
// on the edge cases they must get right, polygon operations, hulls and
// triangulations, and degenerate input that must still give finite points.

#include <cmath>
#include <string>

#include "tests/core/bind/bind_test_support.h"
#include "tests/core/report_catcher.h"

using namespace orvik::test;

namespace {

class BindGeometryTest : public BindTestBase {
protected:
    static void SetUpTestSuite() {
        BindTestBase::SetUpTestSuite();
        ClassDB::register_class<_Geometry>();
    }
    _Geometry* g = memnew(_Geometry);
    ~BindGeometryTest() override { memdelete(g); }
};

PoolVector<Vector2> poly(std::initializer_list<Vector2> p_points) {
    PoolVector<Vector2> out;
    for (const Vector2& v : p_points) out.push_back(v);
    return out;
}

std::string text(const Variant& p_value) {
    return U(String(p_value));
}

float shoelace(const PoolVector<Vector2>& p) {
    float a = 0;
    for (int i = 0; i < p.size(); i++) a += p[i].cross(p[(i + 1) % p.size()]);
    return std::fabs(a) * 0.5f;
}

} // namespace

TEST_F(BindGeometryTest, SegmentsLinesAndCirclesIn2D) {
    const Vector2 o(0, 0);
    EXPECT_TRUE(bool(bcall(g, "is_point_in_circle", Vector2(1, 0), o, 1.0)));
    EXPECT_EQ(float(bcall(g, "segment_intersects_circle", Vector2(-2, 0), Vector2(2, 0), o, 1.0)), 0.25f);
    EXPECT_EQ(float(bcall(g, "segment_intersects_circle", o, Vector2(2, 0), o, 1.0)), 0.5f);
    EXPECT_EQ(float(bcall(g, "segment_intersects_circle", Vector2(-0.5, 0), Vector2(0.5, 0), o, 1.0)), -1.0f);
    EXPECT_EQ(float(bcall(g, "segment_intersects_circle", Vector2(3, 0), Vector2(3, 0), o, 1.0)), -1.0f);

    const Vector2 a0(0, 0), a1(2, 0);
    EXPECT_EQ(Vector2(bcall(g, "segment_intersects_segment_2d", a0, a1, Vector2(1, -1), Vector2(1, 1))),
              Vector2(1, 0));
    EXPECT_EQ(bcall(g, "segment_intersects_segment_2d", a0, a1, Vector2(1, 0), Vector2(1, 1)).get_type(),
              Variant::NIL);
    EXPECT_EQ(Vector2(bcall(g, "segment_intersects_segment_2d", a0, a1, Vector2(1, 0), Vector2(1, -1))),
              Vector2(1, 0));
    EXPECT_EQ(bcall(g, "segment_intersects_segment_2d", a0, a0, Vector2(1, -1), Vector2(1, 1)).get_type(),
              Variant::NIL);
    EXPECT_EQ(bcall(g, "segment_intersects_segment_2d", a0, a1, Vector2(0, 1), Vector2(2, 1)).get_type(),
              Variant::NIL);

    EXPECT_EQ(Vector2(bcall(g, "line_intersects_line_2d", o, Vector2(1, 0), Vector2(0, 1), Vector2(0, 1))),
              o);
    EXPECT_EQ(bcall(g, "line_intersects_line_2d", o, Vector2(0.001, 0), Vector2(0, 1), Vector2(0, 0.001))
                  .get_type(),
              Variant::NIL);

    EXPECT_EQ(Vector2(bcall(g, "get_closest_point_to_segment_2d", Vector2(5, 1), a0, a1)), a1);
    EXPECT_EQ(Vector2(bcall(g, "get_closest_point_to_segment_2d", Vector2(-5, 1), a0, a1)), a0);
    EXPECT_EQ(Vector2(bcall(g, "get_closest_point_to_segment_uncapped_2d", Vector2(5, 1), a0, a1)),
              Vector2(5, 0));
    EXPECT_EQ(Vector2(bcall(g, "get_closest_point_to_segment_2d", Vector2(5, 1), a0, Vector2(1e-11, 0))), a0);
    const PoolVector<Vector2> pts =
        bcall(g, "get_closest_points_between_segments_2d", o, Vector2(1, 0), Vector2(0, 1), Vector2(1, 1));
    ASSERT_EQ(pts.size(), 2);
    EXPECT_EQ(pts[0], o);
    EXPECT_EQ(pts[1], Vector2(0, 1));
}

TEST_F(BindGeometryTest, PolygonTestsHullsAndTriangulations) {
    const Vector2 s(0.5, 0);
    EXPECT_FALSE(bool(bcall(g, "point_is_inside_triangle", s, Vector2(0, 0), Vector2(1, 0), Vector2(0, 1))));
    EXPECT_TRUE(bool(bcall(g, "point_is_inside_triangle", s, Vector2(0, 0), Vector2(0, 1), Vector2(1, 0))));

    const PoolVector<Vector2> cw = poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const PoolVector<Vector2> ccw = poly({{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EXPECT_TRUE(bool(bcall(g, "is_polygon_clockwise", cw)));
    EXPECT_FALSE(bool(bcall(g, "is_polygon_clockwise", ccw)));
    EXPECT_FALSE(bool(bcall(g, "is_polygon_clockwise", poly({{0, 0}, {1, 1}}))));
    EXPECT_TRUE(bool(bcall(g, "is_point_in_polygon", Vector2(0.5, 0.5), cw)));
    EXPECT_FALSE(bool(bcall(g, "is_point_in_polygon", Vector2(2, 0.5), cw)));
    EXPECT_TRUE(bool(
        bcall(g, "is_point_in_polygon", Vector2(0.5, 0.5), poly({{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}}))));
    EXPECT_FALSE(bool(bcall(g, "is_point_in_polygon", Vector2(0.5, 0.5), poly({{0, 0}, {1, 1}}))));

    EXPECT_EQ(text(bcall(g, "convex_hull_2d", poly({{1, 1}, {0, 0}, {0.5, 0.5}, {0, 1}, {1, 0}}))),
              "[(0, 0), (1, 0), (1, 1), (0, 1), (0, 0)]");
    EXPECT_EQ(PoolVector<Vector2>(bcall(g, "convex_hull_2d", PoolVector<Vector2>())).size(), 0);
    EXPECT_EQ(text(bcall(g, "convex_hull_2d", poly({{3, 4}}))), "[(3, 4)]");

    EXPECT_EQ(PoolVector<int>(bcall(g, "triangulate_polygon", cw)).size(), 6);
    EXPECT_EQ(PoolVector<int>(bcall(g, "triangulate_polygon", poly({{0, 0}, {1, 1}}))).size(), 0);
    EXPECT_EQ(PoolVector<int>(bcall(g, "triangulate_delaunay_2d", poly({{0, 0}, {1, 1}}))).size(), 0);

    // A grid's Delaunay triangles cover its hull exactly once.
    PoolVector<Vector2> grid;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 5; x++) grid.push_back(Vector2(x + 0.01f * y, y + 0.013f * x));
    }
    const PoolVector<int> tris = bcall(g, "triangulate_delaunay_2d", grid);
    ASSERT_EQ(tris.size() % 3, 0);
    EXPECT_EQ(tris.size() / 3, 2 * 4 * 3);
    float area = 0;
    for (int i = 0; i < tris.size(); i += 3)
        area += shoelace(poly({grid[tris[i]], grid[tris[i + 1]], grid[tris[i + 2]]}));
    EXPECT_NEAR(area, shoelace(bcall(g, "convex_hull_2d", grid)), 1e-3);
}

TEST_F(BindGeometryTest, BooleanOperationsOffsetsAndAtlas) {
    const PoolVector<Vector2> a = poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const PoolVector<Vector2> b = poly({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    const PoolVector<Vector2> far = poly({{10, 10}, {11, 10}, {11, 11}, {10, 11}});
    EXPECT_EQ(Array(bcall(g, "merge_polygons_2d", a, far)).size(), 2);
    EXPECT_EQ(Array(bcall(g, "intersect_polygons_2d", a, far)).size(), 0);
    const Array clipped = bcall(g, "clip_polygons_2d", a, far);
    ASSERT_EQ(clipped.size(), 1);
    EXPECT_FLOAT_EQ(shoelace(clipped[0]), 4.0f);
    struct Case {
        const char* method;
        float area;
    };
    for (const Case& c :
         {Case{"merge_polygons_2d", 7}, Case{"clip_polygons_2d", 3}, Case{"intersect_polygons_2d", 1}}) {
        const Array r = bcall(g, c.method, a, b);
        float total = 0;
        for (int i = 0; i < r.size(); i++) total += shoelace(r[i]);
        EXPECT_NEAR(total, c.area, 1e-4) << c.method;
    }
    const Array line_out = bcall(g, "clip_polyline_with_polygon_2d", poly({{-1, 1}, {3, 1}}), a);
    EXPECT_EQ(line_out.size(), 2);
    EXPECT_EQ(Array(bcall(g, "intersect_polyline_with_polygon_2d", poly({{-1, 1}, {3, 1}}), a)).size(), 1);

    const Array mitred = bcall(g, "offset_polygon_2d", a, 1.0, int(_Geometry::JOIN_MITER));
    ASSERT_EQ(mitred.size(), 1);
    EXPECT_NEAR(shoelace(mitred[0]), 16.0f, 1e-3);
    // The default square join cuts the corners.
    const Array squared = bcall(g, "offset_polygon_2d", a, 1.0);
    ASSERT_EQ(squared.size(), 1);
    EXPECT_GT(shoelace(squared[0]), 15.0f);
    EXPECT_LT(shoelace(squared[0]), 15.9f);
    ReportCatcher catcher;
    EXPECT_EQ(Array(bcall(g, "offset_polyline_2d", poly({{0, 0}, {4, 0}}), 1.0, 0, 0)).size(), 0);
    EXPECT_EQ(catcher.last().message,
              "Attempt to offset a polyline like a polygon (use offset_polygon_2d instead).");
    const Array band = bcall(g, "offset_polyline_2d", poly({{0, 0}, {4, 0}}), 1.0);
    ASSERT_EQ(band.size(), 1);
    EXPECT_NEAR(shoelace(band[0]), 6 * 2.0f, 1e-3); // square ends add the distance at both ends

    const Dictionary atlas = bcall(g, "make_atlas", poly({{10.9, 4}, {3, 3}}));
    EXPECT_EQ(text(atlas.keys()), "[points, size]");
    EXPECT_EQ(PoolVector<Vector2>(atlas["points"]).size(), 2);
    catcher.clear();
    const Dictionary none = bcall(g, "make_atlas", poly({{0.5, 3}}));
    EXPECT_EQ(PoolVector<Vector2>(none["points"]).size(), 0);
    EXPECT_EQ(Vector2(none["size"]), Vector2());
}

TEST_F(BindGeometryTest, ThreeDimensionalTests) {
    EXPECT_EQ(text(bcall(g, "build_box_planes", Vector3(1, 2, 3))),
              "[1, 0, 0, 1, -1, 0, 0, 1, 0, 1, 0, 2, 0, -1, 0, 2, 0, 0, 1, 3, 0, 0, -1, 3]");
    EXPECT_EQ(Array(bcall(g, "build_cylinder_planes", 1.0, 2.0, 0)).size(), 2);
    EXPECT_EQ(Array(bcall(g, "build_capsule_planes", 1.0, 2.0, 0, 2)).size(), 0);
    EXPECT_EQ(Array(bcall(g, "build_capsule_planes", 1.0, 2.0, 4, 0)).size(), 4);
    {
        ReportCatcher catcher;
        EXPECT_EQ(Array(bcall(g, "build_cylinder_planes", 1.0, 2.0, 4, 3)).size(), 0);
    }

    struct Bucket {
        Vector3 normal;
        int bit;
    };
    const Bucket buckets[] = {
        {{0, 1, 0}, 24}, {{0, -1, 0}, 25}, {{0, 0, -1}, 8},          {{-1, 0, 0}, 10},
        {{0, 0, 1}, 12}, {{1, 0, 0}, 14},  {{0.7071, 0.7071, 0}, 6}, {{0, -0.7071, 0.7071}, 20},
        {{0, 0, 0}, 12}, {{0, 5, 0}, 24},  {{0, -3, 0}, 25},         {{NAN, NAN, NAN}, 8},
    };
    for (const Bucket& b : buckets) {
        EXPECT_EQ(int(bcall(g, "get_uv84_normal_bit", b.normal)), b.bit) << text(b.normal);
    }

    const Vector3 a(0, 0, 0), b(2, 0, 0);
    EXPECT_EQ(Vector3(bcall(g, "get_closest_point_to_segment", Vector3(5, 1, 0), a, b)), b);
    EXPECT_EQ(Vector3(bcall(g, "get_closest_point_to_segment_uncapped", Vector3(5, 1, 0), a, b)),
              Vector3(5, 0, 0));
    EXPECT_EQ(Vector3(bcall(g, "get_closest_point_to_segment", Vector3(5, 1, 0), a, a)), a);

    const Vector3 t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    const Vector3 above(0.25, 0.25, 1), below(0.25, 0.25, -1);
    EXPECT_EQ(Vector3(bcall(g, "segment_intersects_triangle", above, below, t0, t1, t2)),
              Vector3(0.25, 0.25, 0));
    EXPECT_EQ(Vector3(bcall(g, "segment_intersects_triangle", below, above, t0, t1, t2)),
              Vector3(0.25, 0.25, 0));
    EXPECT_EQ(Vector3(bcall(g, "segment_intersects_triangle", above, Vector3(0.25, 0.25, 0), t0, t1, t2)),
              Vector3(0.25, 0.25, 0));
    EXPECT_EQ(bcall(g, "segment_intersects_triangle", Vector3(0.25, 0.25, 0), below, t0, t1, t2).get_type(),
              Variant::NIL);
    EXPECT_EQ(bcall(g, "segment_intersects_triangle", Vector3(-1, 0.1, 0), Vector3(2, 0.1, 0), t0, t1, t2)
                  .get_type(),
              Variant::NIL);
    EXPECT_EQ(
        Vector3(bcall(g, "ray_intersects_triangle", Vector3(0.25, 0.25, 100), Vector3(0, 0, -1), t0, t1, t2)),
        Vector3(0.25, 0.25, 0));

    EXPECT_EQ(text(bcall(g, "segment_intersects_sphere", Vector3(-2, 0, 0), Vector3(2, 0, 0), a, 1.0)),
              "[(-1, 0, 0), (-1, 0, 0)]");
    EXPECT_EQ(PoolVector<Vector3>(bcall(g, "segment_intersects_sphere", a, Vector3(2, 0, 0), a, 1.0)).size(),
              0);
    EXPECT_EQ(text(bcall(g, "segment_intersects_cylinder", Vector3(-2, 0, 0), Vector3(2, 0, 0), 2.0, 1.0)),
              "[(-1, 0, 0), (-1, 0, 0)]");
    EXPECT_EQ(text(bcall(g, "segment_intersects_cylinder", Vector3(0, 0, -3), Vector3(0, 0, 3), 2.0, 1.0)),
              "[(0, 0, -1), (0, 0, -1)]");
    EXPECT_EQ(text(bcall(g, "segment_intersects_cylinder", Vector3(0, 0, 0.5), Vector3(3, 0, 0.5), 2.0, 1.0)),
              "[(0, 0, 0.5), (0, 0, 1)]");

    const Array box = bcall(g, "build_box_planes", Vector3(1, 1, 1));
    EXPECT_EQ(text(bcall(g, "segment_intersects_convex", Vector3(-2, 0, 0), Vector3(2, 0, 0), box)),
              "[(-1, 0, 0), (-1, 0, 0)]");
    EXPECT_EQ(PoolVector<Vector3>(
                  bcall(g, "segment_intersects_convex", Vector3(-2, 0, 0), Vector3(2, 0, 0), Array()))
                  .size(),
              0);
    EXPECT_EQ(PoolVector<Vector3>(bcall(g, "segment_intersects_convex", a, Vector3(2, 0, 0), box)).size(), 0);

    PoolVector<Vector3> tri;
    tri.push_back(Vector3(0, 0, 0));
    tri.push_back(Vector3(2, 0, 0));
    tri.push_back(Vector3(0, 2, 0));
    EXPECT_EQ(text(bcall(g, "clip_polygon", tri, Plane(Vector3(1, 0, 0), 1))),
              "[(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 2, 0)]");
    EXPECT_EQ(PoolVector<Vector3>(bcall(g, "clip_polygon", tri, Plane(Vector3(1, 0, 0), -1))).size(), 0);
    EXPECT_EQ(PoolVector<Vector3>(bcall(g, "clip_polygon", tri, Plane(Vector3(0, 0, 1), 0))).size(), 3);
}

TEST_F(BindGeometryTest, ClosestPointsBetweenDegenerateSegmentsStayFinite) {
    struct Case {
        Vector3 p1, p2, q1, q2;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, // parallel
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, // collinear
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, // first is a point
        {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}, {5, 5, 5}}, // second is a point
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, // both the same point
    };
    for (const Case& c : cases) {
        const PoolVector<Vector3> r = bcall(g, "get_closest_points_between_segments", c.p1, c.p2, c.q1, c.q2);
        ASSERT_EQ(r.size(), 2);
        for (int i = 0; i < 2; i++) {
            EXPECT_TRUE(std::isfinite(r[i].x) && std::isfinite(r[i].y) && std::isfinite(r[i].z)) << text(r);
        }
    }
    // Parallel: the first segment's start, and its nearest point on the second.
    const PoolVector<Vector3> par = g->get_closest_points_between_segments(
        Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0));
    EXPECT_EQ(par[0], Vector3(0, 0, 0));
    EXPECT_EQ(par[1], Vector3(0, 1, 0));
    // Crossing segments meet.
    const PoolVector<Vector3> x = g->get_closest_points_between_segments(Vector3(-1, 0, 0), Vector3(1, 0, 0),
                                                                         Vector3(0, -1, 1), Vector3(0, 1, 1));
    EXPECT_EQ(x[0], Vector3(0, 0, 0));
    EXPECT_EQ(x[1], Vector3(0, 0, 1));
}

TEST_F(BindGeometryTest, ConstantsAndEnumArgumentsAsReported) {
    EXPECT_EQ(ClassDB::get_integer_constant("_Geometry", "END_ROUND"), 4);
    EXPECT_EQ(ClassDB::get_integer_constant("_Geometry", "OPERATION_XOR"), 3);
    const PropertyInfo join = ClassDB::get_method("_Geometry", "offset_polyline_2d")->get_argument_info(2);
    EXPECT_EQ(U(join.class_name), "_Geometry.PolyJoinType");
    EXPECT_EQ(join.usage, 0x40007u);
    EXPECT_EQ(U(ClassDB::get_method("_Geometry", "build_cylinder_planes")->get_argument_info(3).class_name),
              "Vector3.Axis");
}
