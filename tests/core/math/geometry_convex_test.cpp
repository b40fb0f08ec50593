#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "core/math/geometry.h"
#include "math_test_util.h"
#include "tests/core/variant_setup.h"

namespace {

class GeometryConvex : public orvik::test::VariantTestBase {};

using math_test::expect_near;
using math_test::ReportCapture;

std::vector<Plane> convex_planes(const PoolVector<Plane>& p_planes) {
    std::vector<Plane> v;
    for (int i = 0; i < p_planes.size(); i++) v.push_back(p_planes[i]);
    return v;
}

TEST_F(GeometryConvex, PlaneBuilders) {
    const std::vector<Plane> box = convex_planes(Geometry::build_box_planes(Vector3(1, 2, 3)));
    const std::vector<Plane> want = {Plane(Vector3(1, 0, 0), 1),  Plane(Vector3(-1, 0, 0), 1), Plane(Vector3(0, 1, 0), 2),
                                     Plane(Vector3(0, -1, 0), 2), Plane(Vector3(0, 0, 1), 3),  Plane(Vector3(0, 0, -1), 3)};
    EXPECT_EQ(box, want);

    const std::vector<Plane> caps = convex_planes(Geometry::build_cylinder_planes(1, 2, 0, Vector3::AXIS_Y));
    EXPECT_EQ(caps, (std::vector<Plane>{Plane(Vector3(0, 1, 0), 1), Plane(Vector3(0, -1, 0), 1)}));

    const std::vector<Plane> cyl = convex_planes(Geometry::build_cylinder_planes(1, 4, 4, Vector3::AXIS_Z));
    ASSERT_EQ(cyl.size(), 6u);
    const Vector3 sides[] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, -1, 0)};
    for (int i = 0; i < 4; i++) {
        expect_near(cyl[i].normal, sides[i]);
        EXPECT_EQ(cyl[i].d, 1);
    }
    EXPECT_EQ(cyl[4], Plane(Vector3(0, 0, 1), 2));

    EXPECT_EQ(Geometry::build_sphere_planes(1, 2, 3).size(), 15);
    EXPECT_EQ(Geometry::build_capsule_planes(1, 2, 3, 2).size(), 15);
    {
        ReportCapture capture;
        EXPECT_EQ(Geometry::build_sphere_planes(1, 2, 0).size(), 0);
        EXPECT_TRUE(capture.reports.empty());
    }
    // The capsule's lower pole plane sits at the lower cap: -(radius + height / 2).
    const std::vector<Plane> capsule = convex_planes(Geometry::build_capsule_planes(1, 4, 3, 1, Vector3::AXIS_Y));
    expect_near(capsule[2].normal, Vector3(0, -1, 0));
    EXPECT_NEAR(capsule[2].d, 3, 1e-6);

    for (int axis : {3, -1}) {
        ReportCapture capture;
        EXPECT_EQ(Geometry::build_cylinder_planes(1, 2, 4, Vector3::Axis(axis)).size(), 0);
        EXPECT_EQ(Geometry::build_sphere_planes(1, 2, 4, Vector3::Axis(axis)).size(), 0);
        EXPECT_EQ(Geometry::build_capsule_planes(1, 2, 4, 2, Vector3::Axis(axis)).size(), 0);
        EXPECT_EQ(capture.reports.size(), 3u);
    }
}

TEST_F(GeometryConvex, BoxMeshVolumeAndPoints) {
    const PoolVector<Plane> planes = Geometry::build_box_planes(Vector3(1, 1, 1));
    const Geometry::MeshData md = Geometry::build_convex_mesh(planes);
    ASSERT_EQ(md.faces.size(), 6);
    EXPECT_EQ(md.vertices.size(), 8);
    EXPECT_EQ(md.edges.size(), 12);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(md.faces[i].indices.size(), 4);
        EXPECT_EQ(md.faces[i].plane, planes[i]);
    }
    for (int i = 0; i < md.vertices.size(); i++) expect_near(md.vertices[i].abs(), Vector3(1, 1, 1), 1e-5f);
    EXPECT_NEAR(Geometry::calculate_convex_hull_volume(md), 8, 1e-4);

    std::vector<Plane> p = convex_planes(planes);
    const Vector<Vector3> corners = Geometry::compute_convex_mesh_points(p.data(), 6, 0.00001f);
    std::set<std::tuple<float, float, float>> seen;
    for (int i = 0; i < corners.size(); i++) seen.insert({corners[i].x, corners[i].y, corners[i].z});
    EXPECT_EQ(corners.size(), 8);
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(Geometry::compute_convex_mesh_points(p.data(), 2, 0.00001f).size(), 0);
}

TEST_F(GeometryConvex, OpenAndRepeatedPlanes) {
    PoolVector<Plane> one;
    one.push_back(Plane(Vector3(0, 0, 1), 0));
    const Geometry::MeshData md = Geometry::build_convex_mesh(one);
    ASSERT_EQ(md.faces.size(), 1);
    EXPECT_EQ(md.vertices.size(), 4);
    EXPECT_EQ(md.edges.size(), 4);
    for (int i = 0; i < 4; i++) expect_near(md.vertices[i].abs(), Vector3(1024, 1024, 0));

    one.push_back(Plane(Vector3(0, 0, 1), 0));
    const Geometry::MeshData twice = Geometry::build_convex_mesh(one);
    ASSERT_EQ(twice.faces.size(), 2);
    for (int i = 0; i < 4; i++) EXPECT_EQ(twice.faces[1].indices[i], twice.faces[0].indices[i]);
    EXPECT_EQ(twice.edges.size(), 4);
    EXPECT_EQ(Geometry::build_convex_mesh(PoolVector<Plane>()).faces.size(), 0);
}

TEST_F(GeometryConvex, HullOverlapAndSegments) {
    auto box_at = [](Vector3 p_center, real_t p_half) {
        std::vector<Plane> planes = convex_planes(Geometry::build_box_planes(Vector3(p_half, p_half, p_half)));
        for (Plane& p : planes) p.d += p.normal.dot(p_center);
        return planes;
    };
    struct Case {
        Vector3 b_center;
        real_t b_half;
        bool overlap;
    } cases[] = {
        {Vector3(10, 0, 0), 1, false},
        {Vector3(1.5f, 0.5f, 0), 1, true},
        {Vector3(0.1f, 0, 0), 0.2f, true},  // Inside the other.
        {Vector3(0, 0, 0), 5, true},        // Around the other.
    };
    const std::vector<Plane> a = box_at(Vector3(), 1);
    for (const Case& c : cases) {
        const std::vector<Plane> b = box_at(c.b_center, c.b_half);
        EXPECT_EQ(Geometry::convex_hull_intersects_convex_hull(a.data(), 6, b.data(), 6), c.overlap);
    }
    EXPECT_FALSE(Geometry::convex_hull_intersects_convex_hull(a.data(), 6, a.data(), 0));

    EXPECT_TRUE(Geometry::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), a.data(), 6));
    EXPECT_FALSE(Geometry::segment_intersects_convex(Vector3(0, 0, 0), Vector3(5, 0, 0), a.data(), 6));  // Starts inside.
    EXPECT_FALSE(Geometry::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(-3, 0, 0), a.data(), 6));
    EXPECT_FALSE(Geometry::segment_intersects_convex(Vector3(-5, 3, 0), Vector3(5, 3, 0), a.data(), 6));
}

TEST_F(GeometryConvex, PolygonAreaAndVertexCleanup) {
    const Vector3 square[] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    EXPECT_FLOAT_EQ(Geometry::find_polygon_area(square, 4), 1);
    EXPECT_EQ(Geometry::find_polygon_area(square, 2), 0);
    EXPECT_EQ(Geometry::find_polygon_area(nullptr, 4), 0);

    Geometry::MeshData md;
    for (int i = 0; i < 5; i++) md.vertices.push_back(Vector3(real_t(i), 0, 0));
    Geometry::MeshData::Face f;
    f.indices.push_back(3);
    f.indices.push_back(0);
    f.indices.push_back(2);
    md.faces.push_back(f);
    Geometry::MeshData::Edge e;
    e.vertex_a = 4;  // Only an edge refers to it.
    e.vertex_b = 3;
    md.edges.push_back(e);
    md.optimize_vertices();  // Vertex 1 is unused.
    ASSERT_EQ(md.vertices.size(), 4);
    EXPECT_EQ(md.faces[0].indices[0], 0);
    EXPECT_EQ(md.faces[0].indices[1], 1);
    EXPECT_EQ(md.faces[0].indices[2], 2);
    EXPECT_EQ(md.edges[0].vertex_a, 3);
    EXPECT_EQ(md.edges[0].vertex_b, 0);
    EXPECT_EQ(md.vertices[0], Vector3(3, 0, 0));
    EXPECT_EQ(md.vertices[3], Vector3(4, 0, 0));
}

}  // namespace
