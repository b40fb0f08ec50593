#include <gtest/gtest.h>

#include <vector>

#include "core/math/triangle_mesh.h"
#include "core/reference.h"
#include "math_test_util.h"
#include "tests/core/variant_setup.h"

namespace {

class TriangleMeshTest : public orvik::test::VariantTestBase {};

using math_test::expect_near;
using math_test::ReportCapture;

PoolVector<Vector3> tm_points(std::initializer_list<Vector3> p_points) {
    PoolVector<Vector3> v;
    for (const Vector3& p : p_points) v.push_back(p);
    return v;
}

// n unit squares (two faces each) side by side along x, in the plane z = p_z.
PoolVector<Vector3> tm_strip(int p_n, real_t p_z) {
    PoolVector<Vector3> v;
    for (int i = 0; i < p_n; i++) {
        const real_t x = real_t(i);
        for (const Vector3& p : {Vector3(x, 0, p_z), Vector3(x + 1, 0, p_z), Vector3(x, 1, p_z),
                                 Vector3(x + 1, 0, p_z), Vector3(x + 1, 1, p_z), Vector3(x, 1, p_z)})
            v.push_back(p);
    }
    return v;
}

TEST_F(TriangleMeshTest, RejectedInputLeavesItInvalid) {
    for (int count : {0, 4, 5}) {
        Ref<TriangleMesh> mesh;
        mesh.instance();
        PoolVector<Vector3> points;
        for (int i = 0; i < count; i++) points.push_back(Vector3(real_t(i), 0, 0));
        ReportCapture capture;
        mesh->create(points);
        EXPECT_FALSE(mesh->is_valid());
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
        EXPECT_EQ(mesh->get_faces().size(), 0);
        PoolVector<int> indices;
        indices.push_back(42);
        mesh->get_indices(&indices);
        EXPECT_EQ(indices.size(), 1);
    }
}

TEST_F(TriangleMeshTest, NeverBuiltMeshAnswersNothing) {
    Ref<TriangleMesh> mesh;
    mesh.instance();
    Vector3 p(7, 7, 7), n(7, 7, 7);
    EXPECT_FALSE(mesh->intersect_ray(Vector3(0, 0, 1), Vector3(0, 0, -1), p, n));
    EXPECT_FALSE(mesh->intersect_segment(Vector3(0, 0, 1), Vector3(0, 0, -1), p, n));
    EXPECT_EQ(mesh->get_area_normal(AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20))), Vector3());
    const Plane planes[] = {Plane(Vector3(0, 0, 1), 1)};
    const Vector3 points[] = {Vector3()};
    EXPECT_FALSE(mesh->intersect_convex_shape(planes, 1, points, 1));
    EXPECT_FALSE(mesh->inside_convex_shape(planes, 1, points, 1));
    expect_near(p, Vector3(7, 7, 7));
}

TEST_F(TriangleMeshTest, TreeShapeAndSharedVertices) {
    const int depths[] = {0, 1, 2, 3, 3, 4};
    for (int n = 1; n <= 5; n++) {
        Ref<TriangleMesh> mesh;
        mesh.instance();
        PoolVector<Vector3> points;
        for (int i = 0; i < n; i++) {
            for (const Vector3& p : {Vector3(real_t(i), 0, 0), Vector3(real_t(i) + 1, 0, 0), Vector3(real_t(i), 1, 0)})
                points.push_back(p);
        }
        mesh->create(points);
        ASSERT_TRUE(mesh->is_valid());
        EXPECT_EQ(mesh->get_max_depth(), depths[n]);
        EXPECT_EQ(mesh->get_node_count(), 2 * n - 1);
    }

    // Two faces sharing an edge give 4 vertices; close points snap together.
    Ref<TriangleMesh> mesh;
    mesh.instance();
    mesh->create(tm_points({Vector3(0.00004f, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0),
                            Vector3(1, 1, 0), Vector3(0, 1, 0)}));
    EXPECT_EQ(mesh->get_vertex_count(), 4);
    PoolVector<int> indices;
    mesh->get_indices(&indices);
    const std::vector<int> expected = {0, 1, 2, 1, 3, 2};
    ASSERT_EQ(indices.size(), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(indices[i], expected[i]);
    EXPECT_EQ(mesh->get_faces()[0].vertex[0], Vector3(0, 0, 0));
}

TEST_F(TriangleMeshTest, SegmentAndRayTakeTheNearestHit) {
    Ref<TriangleMesh> mesh;
    mesh.instance();
    PoolVector<Vector3> points = tm_strip(8, 0);
    PoolVector<Vector3> upper = tm_strip(8, 2);
    for (int i = 0; i < upper.size(); i++) points.push_back(upper[i]);
    mesh->create(points);

    Vector3 p, n;
    ASSERT_TRUE(mesh->intersect_segment(Vector3(3.3f, 0.4f, 5), Vector3(3.3f, 0.4f, -5), p, n));
    expect_near(p, Vector3(3.3f, 0.4f, 2), 1e-5f);
    expect_near(n, Vector3(0, 0, 1));  // Turned against the segment.
    ASSERT_TRUE(mesh->intersect_segment(Vector3(3.3f, 0.4f, -5), Vector3(3.3f, 0.4f, 5), p, n));
    expect_near(p, Vector3(3.3f, 0.4f, 0), 1e-5f);
    expect_near(n, Vector3(0, 0, -1));
    ASSERT_TRUE(mesh->intersect_ray(Vector3(6.5f, 0.7f, 1), Vector3(0, 0, -3), p, n));
    expect_near(p, Vector3(6.5f, 0.7f, 0), 1e-5f);
    EXPECT_FALSE(mesh->intersect_ray(Vector3(20, 0.5f, 1), Vector3(0, 0, -1), p, n));
    EXPECT_FALSE(mesh->intersect_segment(Vector3(3, 0.5f, 1), Vector3(3, 0.5f, 1.5f), p, n));
}

TEST_F(TriangleMeshTest, AreaNormal) {
    Ref<TriangleMesh> mesh;
    mesh.instance();
    // Normals (0, 0, 1) and (0, 1, 0) overlapping the same box.
    mesh->create(tm_points({Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 0),
                            Vector3(1, 0, 0), Vector3(0, 0, 1)}));
    expect_near(mesh->get_area_normal(AABB(Vector3(0.1f, -0.5f, -0.5f), Vector3(0.2f, 1, 1))), Vector3(0, 0.5f, 0.5f));
    // Only touching the leaf boxes' sides counts as no overlap.
    EXPECT_EQ(mesh->get_area_normal(AABB(Vector3(1, 0, 0), Vector3(1, 1, 1))), Vector3());
}

TEST_F(TriangleMeshTest, ConvexShapeQueries) {
    Ref<TriangleMesh> mesh;
    mesh.instance();
    mesh->create(tm_strip(4, 0));  // x 0..4, y 0..1, z 0.
    auto box = [](Vector3 p_min, Vector3 p_max, std::vector<Plane>& r_planes, std::vector<Vector3>& r_points) {
        r_planes = {Plane(Vector3(1, 0, 0), p_max.x),   Plane(Vector3(-1, 0, 0), -p_min.x),
                    Plane(Vector3(0, 1, 0), p_max.y),   Plane(Vector3(0, -1, 0), -p_min.y),
                    Plane(Vector3(0, 0, 1), p_max.z),   Plane(Vector3(0, 0, -1), -p_min.z)};
        r_points.clear();
        for (int i = 0; i < 8; i++)
            r_points.push_back(Vector3(i & 1 ? p_max.x : p_min.x, i & 2 ? p_max.y : p_min.y, i & 4 ? p_max.z : p_min.z));
    };
    std::vector<Plane> planes;
    std::vector<Vector3> points;
    box(Vector3(1.2f, 0.2f, -1), Vector3(1.8f, 0.8f, 1), planes, points);
    EXPECT_TRUE(mesh->intersect_convex_shape(planes.data(), 6, points.data(), 8));
    EXPECT_FALSE(mesh->inside_convex_shape(planes.data(), 6, points.data(), 8));
    EXPECT_FALSE(mesh->intersect_convex_shape(planes.data(), 6, points.data(), 0));

    box(Vector3(10, 0, -1), Vector3(11, 1, 1), planes, points);
    EXPECT_FALSE(mesh->intersect_convex_shape(planes.data(), 6, points.data(), 8));

    box(Vector3(-1, -1, -1), Vector3(5, 2, 1), planes, points);
    EXPECT_TRUE(mesh->inside_convex_shape(planes.data(), 6, points.data(), 8));
    EXPECT_FALSE(mesh->inside_convex_shape(planes.data(), 6, points.data(), 0));
    // Scaled by 2 it reaches x = 8, out of the box.
    EXPECT_FALSE(mesh->inside_convex_shape(planes.data(), 6, points.data(), 8, Vector3(2, 2, 2)));
}

}  // namespace
