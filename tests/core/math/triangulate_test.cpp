#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/geometry.h"
#include "core/math/triangulate.h"

namespace {

Vector<Vector2> tri_poly(std::initializer_list<Vector2> p_points) {
    Vector<Vector2> v;
    for (const Vector2& p : p_points) v.push_back(p);
    return v;
}

std::vector<int> tri_list(const Vector<int>& p_v) {
    std::vector<int> out;
    for (int i = 0; i < p_v.size(); i++) out.push_back(p_v[i]);
    return out;
}

struct TriangulateCase {
    const char* name;
    std::vector<Vector2> polygon;
    bool ok;
    std::vector<int> triples;
};

TEST(Triangulate, ClipsEarsInOrder) {
    const TriangulateCase cases[] = {
        {"empty", {}, false, {}},
        {"two corners", {{0, 0}, {1, 0}}, false, {}},
        {"ccw triangle", {{0, 0}, {1, 0}, {0, 1}}, true, {2, 0, 1}},
        {"cw triangle", {{0, 0}, {0, 1}, {1, 0}}, true, {0, 2, 1}},
        {"ccw square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, {3, 0, 1, 1, 2, 3}},
        {"cw square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true, {0, 3, 2, 2, 1, 0}},
        // Strict tests stall on the flat triangle; the relaxed ones take it.
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, true, {0, 2, 1}},
        // Self-crossing: fails after clipping one ear, which stays appended.
        {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false, {3, 2, 1}},
    };
    for (const TriangulateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<Vector2> p;
        for (const Vector2& v : c.polygon) p.push_back(v);
        Vector<int> out;
        EXPECT_EQ(Triangulate::triangulate(p, out), c.ok);
        EXPECT_EQ(tri_list(out), c.triples);
        EXPECT_EQ(tri_list(Geometry::triangulate_polygon(p)), c.ok ? c.triples : std::vector<int>());
    }
}

TEST(Triangulate, AppendsWithoutClearing) {
    Vector<int> out;
    out.push_back(42);
    ASSERT_TRUE(Triangulate::triangulate(tri_poly({{0, 0}, {1, 0}, {0, 1}}), out));
    EXPECT_EQ(tri_list(out), (std::vector<int>{42, 2, 0, 1}));
}

TEST(Triangulate, CornerOnEdgeBlocksOnlyStrictEar) {
    // (0.5, 0) lies on the edge A-B of the triangle (0,0) (1,0) (0,1).
    EXPECT_TRUE(Triangulate::is_inside_triangle(0, 0, 1, 0, 0, 1, 0.5f, 0, false));
    EXPECT_FALSE(Triangulate::is_inside_triangle(0, 0, 1, 0, 0, 1, 0.5f, 0, true));
    Vector<Vector2> p = tri_poly({{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}});
    Vector<int> list;
    for (int i = 0; i < 4; i++) list.push_back(i);
    EXPECT_FALSE(Triangulate::snip(p, 0, 1, 2, 4, list, false));
    EXPECT_TRUE(Triangulate::snip(p, 0, 1, 2, 4, list, true));
}

TEST(Triangulate, ConcavePolygonCoversItsArea) {
    // An L shape and a 12-point star: the triangles must add up to the area.
    const std::vector<std::vector<Vector2>> shapes = {
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
        {{0, 3}, {0.5f, 1}, {2, 2}, {1, 0.5f}, {3, 0}, {1, -0.5f}, {2, -2}, {0.5f, -1}, {0, -3}, {-1, -1},
         {-3, 0}, {-1, 1}},
    };
    for (const auto& s : shapes) {
        Vector<Vector2> p;
        for (const Vector2& v : s) p.push_back(v);
        Vector<int> out = Geometry::triangulate_polygon(p);
        ASSERT_EQ(out.size(), (p.size() - 2) * 3);
        real_t sum = 0;
        for (int i = 0; i < out.size(); i += 3) {
            Vector2 a = p[out[i]], b = p[out[i + 1]], c = p[out[i + 2]];
            const real_t area = (b - a).cross(c - a) * 0.5f;
            EXPECT_GT(area, 0);
            sum += area;
        }
        EXPECT_NEAR(sum, std::abs(Triangulate::get_area(p)), 1e-4);
    }
}

}  // namespace
