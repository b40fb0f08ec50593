#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/math/geometry.h"
#include "core/math/triangulate.h"
#include "math_test_util.h"
#include "tests/core/variant_setup.h"

namespace {

class GeometryPolygon : public orvik::test::VariantTestBase {};
class GeometryAtlas : public orvik::test::VariantTestBase {};

using math_test::expect_near;
using math_test::ReportCapture;

Vector<Vector2> poly2d(std::initializer_list<Vector2> p_points) {
    Vector<Vector2> v;
    for (const Vector2& p : p_points) v.push_back(p);
    return v;
}

Vector<Vector2> square2d(real_t p_x, real_t p_y, real_t p_size) {
    return poly2d({{p_x, p_y}, {p_x + p_size, p_y}, {p_x + p_size, p_y + p_size}, {p_x, p_y + p_size}});
}

std::vector<Vector2> pts2d(const Vector<Vector2>& p_v) {
    std::vector<Vector2> out;
    for (int i = 0; i < p_v.size(); i++) out.push_back(p_v[i]);
    return out;
}

real_t total_area(const Vector<Vector<Vector2>>& p_paths) {
    real_t sum = 0;
    for (int i = 0; i < p_paths.size(); i++) sum += Triangulate::get_area(p_paths[i]);
    return sum;
}

TEST_F(GeometryPolygon, WindingSort) {
    Vector<Vector2> empty;
    Geometry::sort_polygon_winding(empty);
    EXPECT_EQ(empty.size(), 0);
    Vector<Vector2> one = poly2d({{3, 4}});
    Geometry::sort_polygon_winding(one);
    EXPECT_EQ(one[0], Vector2(3, 4));

    Vector<Vector2> p = poly2d({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    Geometry::sort_polygon_winding(p, true);
    EXPECT_EQ(pts2d(p), pts2d(poly2d({{0, 1}, {1, 0}, {0, -1}, {-1, 0}})));
    Geometry::sort_polygon_winding(p, false);
    EXPECT_EQ(pts2d(p), pts2d(poly2d({{-1, 0}, {0, -1}, {1, 0}, {0, 1}})));

    // Same ray from the centre (0, 0): the farther point first.
    Vector<Vector2> ray = poly2d({{1, 1}, {2, 2}, {-1, -1}, {-2, -2}});
    Geometry::sort_polygon_winding(ray, true);
    EXPECT_EQ(ray[0], Vector2(2, 2));
    EXPECT_EQ(ray[1], Vector2(1, 1));
}

TEST_F(GeometryPolygon, FixedPointConversion) {
    const Vector<Vector<Vector2>> r =
        Geometry::merge_polygons_2d(poly2d({{0.123456f, -0.000015f}, {1, 0}, {1, 1}}), Vector<Vector2>());
    ASSERT_EQ(r.size(), 1);
    bool found = false;
    for (int i = 0; i < r[0].size(); i++) {
        if (std::abs(r[0][i].x - 0.12345f) < 1e-7f) {
            found = true;
            EXPECT_FLOAT_EQ(r[0][i].y, -0.00001f);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(GeometryPolygon, BooleanOperations) {
    const Vector<Vector2> big = square2d(0, 0, 4), small = square2d(1, 1, 2), far = square2d(10, 10, 1),
                          shifted = square2d(2, 0, 4);
    struct Case {
        const char* name;
        Vector<Vector<Vector2>> result;
        int paths;
        real_t area;  // Signed: holes wind the other way.
    } cases[] = {
        {"union disjoint", Geometry::merge_polygons_2d(big, far), 2, 17},
        {"union inside", Geometry::merge_polygons_2d(big, small), 1, 16},
        {"difference hole", Geometry::clip_polygons_2d(big, small), 2, 12},
        {"intersection", Geometry::intersect_polygons_2d(big, shifted), 1, 8},
        {"xor", Geometry::exclude_polygons_2d(big, shifted), 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.size(), c.paths);
        EXPECT_NEAR(std::abs(total_area(c.result)), c.area, 1e-3);
    }
    const Vector<Vector<Vector2>> holed = Geometry::clip_polygons_2d(big, small);
    ASSERT_EQ(holed.size(), 2);
    EXPECT_LT(Triangulate::get_area(holed[0]) * Triangulate::get_area(holed[1]), 0);  // Wound opposite ways.
}

TEST_F(GeometryPolygon, Polylines) {
    const Vector<Vector2> line = poly2d({{-2, 1}, {6, 1}});
    const Vector<Vector<Vector2>> outside = Geometry::clip_polyline_with_polygon_2d(line, square2d(0, 0, 4));
    ASSERT_EQ(outside.size(), 2);
    real_t length = 0;
    for (int i = 0; i < outside.size(); i++) length += (outside[i][1] - outside[i][0]).length();
    EXPECT_NEAR(length, 4, 1e-4);
    const Vector<Vector<Vector2>> inside = Geometry::intersect_polyline_with_polygon_2d(line, square2d(0, 0, 4));
    ASSERT_EQ(inside.size(), 1);
    EXPECT_NEAR((inside[0][1] - inside[0][0]).length(), 4, 1e-4);
}

TEST_F(GeometryPolygon, Offsets) {
    const Vector<Vector<Vector2>> miter = Geometry::offset_polygon_2d(square2d(0, 0, 2), 1, Geometry::JOIN_MITER);
    ASSERT_EQ(miter.size(), 1);
    EXPECT_NEAR(std::abs(total_area(miter)), 16, 1e-3);  // Sharp corners.
    // Arcs within 0.25 units: a radius of 10 around a 20-unit square.
    const Vector<Vector<Vector2>> round = Geometry::offset_polygon_2d(square2d(0, 0, 20), 10, Geometry::JOIN_ROUND);
    ASSERT_EQ(round.size(), 1);
    EXPECT_NEAR(std::abs(total_area(round)), 400 + 800 + 100 * Math_PI, 12);
    for (int i = 0; i < round[0].size(); i++) {
        const Vector2 p = round[0][i];
        const Vector2 nearest(CLAMP(p.x, 0.0f, 20.0f), CLAMP(p.y, 0.0f, 20.0f));
        EXPECT_NEAR(p.distance_to(nearest), 10, 0.25);
    }
    EXPECT_EQ(Geometry::offset_polygon_2d(square2d(0, 0, 2), -1.5f, Geometry::JOIN_SQUARE).size(), 0);

    const Vector<Vector<Vector2>> thick =
        Geometry::offset_polyline_2d(poly2d({{0, 0}, {10, 0}}), 1, Geometry::JOIN_SQUARE, Geometry::END_BUTT);
    ASSERT_EQ(thick.size(), 1);
    EXPECT_NEAR(std::abs(total_area(thick)), 20, 1e-3);

    ReportCapture capture;
    EXPECT_EQ(Geometry::offset_polyline_2d(poly2d({{0, 0}, {10, 0}}), 1, Geometry::JOIN_SQUARE, Geometry::END_POLYGON).size(), 0);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon_2d instead).");
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_end_type == END_POLYGON\" is true. Returned: Vector<Vector<Point2>>()");
}

TEST_F(GeometryPolygon, OutOfRangeCoordinatesAreRefused) {
    const real_t inf = std::numeric_limits<real_t>::infinity();
    const Vector<Vector2> bad[] = {
        poly2d({{0, 0}, {inf, 0}, {0, 1}}),
        poly2d({{0, 0}, {std::nanf(""), 0}, {0, 1}}),
        poly2d({{0, 0}, {1e30f, 0}, {0, 1}}),
    };
    for (const Vector<Vector2>& p : bad) {
        ReportCapture capture;
        EXPECT_EQ(Geometry::merge_polygons_2d(p, square2d(0, 0, 1)).size(), 0);
        EXPECT_EQ(Geometry::clip_polyline_with_polygon_2d(square2d(0, 0, 1), p).size(), 0);
        EXPECT_EQ(Geometry::offset_polygon_2d(p, 1, Geometry::JOIN_ROUND).size(), 0);
        EXPECT_EQ(capture.reports.size(), 3u);
    }
    ReportCapture capture;
    EXPECT_EQ(Geometry::offset_polygon_2d(square2d(0, 0, 1), 1e9f, Geometry::JOIN_ROUND).size(), 0);
    EXPECT_EQ(Geometry::offset_polygon_2d(square2d(0, 0, 1), std::nanf(""), Geometry::JOIN_ROUND).size(), 0);
    EXPECT_EQ(capture.reports.size(), 2u);
}

TEST_F(GeometryPolygon, ConvexDecomposition) {
    // Convex input comes back whole, counter-clockwise.
    const Vector<Vector<Vector2>> one = Geometry::decompose_polygon_in_convex(poly2d({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(pts2d(one[0]), pts2d(poly2d({{1, 0}, {1, 1}, {0, 1}, {0, 0}})));

    const Vector<Vector<Vector2>> two = Geometry::decompose_polygon_in_convex(poly2d({{0, 0}}));
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two[0].size(), 1);

    const Vector<Vector2> l_shape = poly2d({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    const Vector<Vector<Vector2>> pieces = Geometry::decompose_polygon_in_convex(l_shape);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_NEAR(total_area(pieces), 3, 1e-5);
    for (int i = 0; i < pieces.size(); i++) {
        const Vector<Vector2>& p = pieces[i];
        for (int j = 0; j < p.size(); j++) {
            const Vector2 a = p[j], b = p[(j + 1) % p.size()], c = p[(j + 2) % p.size()];
            EXPECT_GE((b - a).cross(c - b), 0);  // Convex, counter-clockwise.
        }
    }

    // A self-crossing outline leaves ear clipping without an ear.
    ReportCapture capture;
    const Vector<Vector2> crossing = poly2d({{0, 0}, {4, 0}, {4, 4}, {2, -2}, {0, 4}, {1, 1}, {3, 1}});
    const Vector<Vector<Vector2>> failed = Geometry::decompose_polygon_in_convex(crossing);
    if (failed.size() == 0) {
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Convex decomposing failed!");
    }
}

TEST_F(GeometryAtlas, MakeAtlasLayouts) {
    struct Case {
        std::vector<Vector2i> rects;
        std::vector<Vector2i> positions;
        Vector2i size;
    } cases[] = {
        {{{3, 5}}, {{0, 0}}, {3, 5}},
        {{{10, 10}, {10, 10}, {10, 10}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}, {20, 0}}, {30, 20}},
        {{{8, 4}, {4, 4}, {4, 4}, {2, 2}}, {{0, 0}, {0, 4}, {4, 4}, {4, 8}}, {8, 10}},
        {{{4096, 1}, {1, 1}}, {{0, 0}, {0, 1}}, {4096, 2}},
    };
    for (const Case& c : cases) {
        Vector<Vector2i> rects;
        for (const Vector2i& r : c.rects) rects.push_back(r);
        Vector<Vector2i> positions;
        Vector2i size;
        Geometry::make_atlas(rects, positions, size);
        ASSERT_EQ(positions.size(), int(c.positions.size()));
        for (int i = 0; i < positions.size(); i++) EXPECT_EQ(positions[i], c.positions[i]) << i;
        EXPECT_EQ(size, c.size);
    }
}

TEST_F(GeometryAtlas, MakeAtlasRefusesAndKeepsOutputs) {
    struct Case {
        std::vector<Vector2i> rects;
        const char* condition;
    } cases[] = {
        {{}, "Condition \"p_rects.size() == 0\" is true."},
        {{{2, 2}, {0, 3}}, "Condition \"p_rects[i].width <= 0\" is true."},
        {{{2, 2}, {3, -1}}, "Condition \"p_rects[i].height <= 0\" is true."},
        {{{4097, 1}}, "Condition \"widest > 4096\" is true."},
        // Stacked heights past the 32-bit range leave no usable layout.
        {{{4096, 2000000000}, {4096, 2000000000}}, "Condition \"results.size() == 0\" is true."},
    };
    for (const Case& c : cases) {
        Vector<Vector2i> rects;
        for (const Vector2i& r : c.rects) rects.push_back(r);
        Vector<Vector2i> positions;
        positions.push_back(Vector2i(7, 7));
        Vector2i size(9, 9);
        ReportCapture capture;
        Geometry::make_atlas(rects, positions, size);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.condition);
        EXPECT_EQ(capture.reports[0].function, "make_atlas");
        ASSERT_EQ(positions.size(), 1);
        EXPECT_EQ(positions[0], Vector2i(7, 7));
        EXPECT_EQ(size, Vector2i(9, 9));
    }
}

TEST_F(GeometryAtlas, PartialPack) {
    Vector<Vector2i> sizes;
    sizes.push_back(Vector2i(4, 4));
    sizes.push_back(Vector2i(20, 2));  // Wider than the atlas.
    sizes.push_back(Vector2i(4, 4));
    Vector<Geometry::PackRectsResult> r = Geometry::partial_pack_rects(sizes, Vector2i(8, 8));
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r[0].packed);
    EXPECT_FALSE(r[1].packed);
    EXPECT_TRUE(r[2].packed);
    EXPECT_EQ(r[0].x, 0);
    EXPECT_EQ(r[0].y, 0);
    EXPECT_EQ(r[2].x, 4);
    EXPECT_EQ(r[2].y, 0);

    for (const Vector2i& atlas : {Vector2i(0, 8), Vector2i(-5, 8)}) {
        Vector<Geometry::PackRectsResult> none = Geometry::partial_pack_rects(sizes, atlas);
        ASSERT_EQ(none.size(), 3);
        for (int i = 0; i < 3; i++) EXPECT_FALSE(none[i].packed);
    }
    // A huge atlas does not allocate a node per column.
    Vector<Geometry::PackRectsResult> wide = Geometry::partial_pack_rects(sizes, Vector2i(1 << 30, 8));
    EXPECT_TRUE(wide[0].packed && wide[1].packed && wide[2].packed);
}

}  // namespace
