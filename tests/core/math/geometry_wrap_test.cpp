#include <gtest/gtest.h>

#include <cmath>

#include "core/math/geometry.h"
#include "math_test_util.h"
#include "tests/core/variant_setup.h"

namespace {

class GeometryWrap : public orvik::test::VariantTestBase {};
class GeometrySeparate : public orvik::test::VariantTestBase {};

using math_test::ReportCapture;

// The 12 faces of a closed box, wound so that each face's plane points out.
PoolVector<Face3> wrap_box(const Vector3& p_min, const Vector3& p_max) {
    Vector3 c[8];
    for (int i = 0; i < 8; i++) c[i] = Vector3(i & 4 ? p_max.x : p_min.x, i & 2 ? p_max.y : p_min.y, i & 1 ? p_max.z : p_min.z);
    const int quads[6][4] = {{7, 6, 4, 5}, {7, 3, 2, 6}, {7, 5, 1, 3}, {0, 2, 3, 1}, {0, 1, 5, 4}, {0, 4, 6, 2}};
    PoolVector<Face3> faces;
    for (const auto& q : quads) {
        faces.push_back(Face3(c[q[0]], c[q[1]], c[q[2]]));
        faces.push_back(Face3(c[q[2]], c[q[3]], c[q[0]]));
    }
    return faces;
}

PoolVector<Face3> wrap_tetrahedron(const Vector3& p_o) {
    const Vector3 a = p_o, b = p_o + Vector3(1, 0, 0), c = p_o + Vector3(0, 1, 0), d = p_o + Vector3(0, 0, 1);
    PoolVector<Face3> faces;
    faces.push_back(Face3(a, c, b));
    faces.push_back(Face3(a, b, d));
    faces.push_back(Face3(a, d, c));
    faces.push_back(Face3(b, c, d));
    return faces;
}

TEST_F(GeometryWrap, EmptyInput) {
    real_t error = 0;
    EXPECT_EQ(Geometry::wrap_geometry(PoolVector<Face3>(), &error).size(), 0);
    EXPECT_NEAR(error, Vector3(0.02f, 0.02f, 0.02f).length(), 1e-6);
}

TEST_F(GeometryWrap, UnitBoxBecomesTheGridSurface) {
    real_t error = 0;
    const PoolVector<Face3> out = Geometry::wrap_geometry(wrap_box(Vector3(), Vector3(1, 1, 1)), &error);
    ASSERT_EQ(out.size(), 48);
    EXPECT_NEAR(error, Vector3(0.51f, 0.51f, 0.51f).length(), 1e-5);
    for (int i = 0; i < out.size(); i++) {
        const Face3 f = out[i];
        for (int j = 0; j < 3; j++) {
            for (int k = 0; k < 3; k++) {
                const real_t v = f.vertex[j][k];
                EXPECT_TRUE(std::abs(v + 0.01f) < 1e-5f || std::abs(v - 0.5f) < 1e-5f || std::abs(v - 1.01f) < 1e-5f) << v;
            }
        }
        // Outward: the plane (as wound) points away from the box centre.
        EXPECT_GT((f.vertex[0] - f.vertex[2]).cross(f.vertex[0] - f.vertex[1]).dot(f.get_median_point() - Vector3(0.5f, 0.5f, 0.5f)), 0);
    }
}

TEST_F(GeometryWrap, LargeBoxKeepsOnlyTheOuterSurface) {
    const PoolVector<Face3> out = Geometry::wrap_geometry(wrap_box(Vector3(), Vector3(100, 100, 100)));
    EXPECT_EQ(out.size(), 4800);  // 20 x 20 cells x 6 sides x 2; the enclosed cells add nothing.
}

TEST_F(GeometrySeparate, ObjectsAndFailures) {
    PoolVector<Face3> two = wrap_tetrahedron(Vector3(0, 0, 0));
    const PoolVector<Face3> other = wrap_tetrahedron(Vector3(5, 0, 0));
    for (int i = 0; i < other.size(); i++) two.push_back(other[i]);
    // An open triangle that is never returned.
    two.push_back(Face3(Vector3(9, 9, 9), Vector3(10, 9, 9), Vector3(9, 10, 9)));
    const PoolVector<PoolVector<Face3>> objects = Geometry::separate_objects(two);
    ASSERT_EQ(objects.size(), 2);
    ASSERT_EQ(objects[0].size(), 4);
    ASSERT_EQ(objects[1].size(), 4);
    EXPECT_EQ(objects[0][0].vertex[0], Vector3(0, 0, 0));
    EXPECT_EQ(objects[1][0].vertex[0], Vector3(5, 0, 0));

    EXPECT_EQ(Geometry::separate_objects(PoolVector<Face3>()).size(), 0);

    // Two triangles running the shared edge the same way are not linked.
    PoolVector<Face3> same;
    same.push_back(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)));
    same.push_back(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0)));
    EXPECT_EQ(Geometry::separate_objects(same).size(), 0);

    // A third triangle on an already shared edge.
    PoolVector<Face3> three = wrap_tetrahedron(Vector3());
    three.push_back(Face3(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0)));
    ReportCapture capture;
    EXPECT_EQ(Geometry::separate_objects(three).size(), 0);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "already linked\n");
    EXPECT_EQ(capture.reports[1].message, "Invalid geometry.");
}

TEST_F(GeometrySeparate, ClosedFacesReachedThroughAnOpenOneStayTogether) {
    // A tetrahedron whose face 0 is replaced by an open fan of two triangles
    // (one missing edge each): the walk passes over their missing links
    // without a report and the two closed faces form one object.
    const PoolVector<Face3> tetra = wrap_tetrahedron(Vector3());
    const Face3 base = tetra[0];
    const Vector3 mid = (base.vertex[0] + base.vertex[1] + base.vertex[2]) / 3.0f;
    PoolVector<Face3> faces;
    faces.push_back(Face3(base.vertex[0], base.vertex[1], mid));
    faces.push_back(Face3(base.vertex[1], base.vertex[2], mid));
    for (int i = 1; i < 4; i++) faces.push_back(tetra[i]);
    ReportCapture capture;
    const PoolVector<PoolVector<Face3>> objects = Geometry::separate_objects(faces);
    EXPECT_TRUE(capture.reports.empty());
    int returned = 0;
    for (int i = 0; i < objects.size(); i++) returned += objects[i].size();
    EXPECT_EQ(objects.size(), 1);
    EXPECT_EQ(returned, 2);  // Only the faces whose three edges all have neighbours.
}

}  // namespace
