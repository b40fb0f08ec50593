#include "core/math/camera_matrix.h"
#include "core/vector.h"
#include "math_test_util.h"

#include <cstring>
#include <eigen3/Eigen/Dense>

namespace {

using math_test::expect_near;
using math_test::ReportCapture;

void expect_near(const CameraMatrix& a, const CameraMatrix& b, float tol = 1e-6f) {
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) EXPECT_NEAR(a.matrix[c][r], b.matrix[c][r], tol) << c << "," << r;
    }
}

bool same_bits(const CameraMatrix& a, const CameraMatrix& b) {
    return memcmp(a.matrix, b.matrix, sizeof(a.matrix)) == 0;
}

bool equal(const CameraMatrix& a, const CameraMatrix& b) {
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            if (a.matrix[c][r] != b.matrix[c][r]) return false;
        }
    }
    return true;
}

CameraMatrix from_columns(const float (&m)[4][4]) {
    CameraMatrix cm;
    memcpy(cm.matrix, m, sizeof(m));
    return cm;
}

// Applies the matrix to a 4-vector (x, y, z, w).
Plane apply(const CameraMatrix& m, float x, float y, float z, float w) {
    return m.xform4(Plane(x, y, z, w));
}

TEST(CameraMatrix, Perspective) {
    CameraMatrix m;
    m.set_perspective(90, 1, 1, 100);
    EXPECT_NEAR(m.matrix[0][0], 1, 1e-6);
    EXPECT_NEAR(m.matrix[1][1], 1, 1e-6);
    EXPECT_NEAR(m.get_z_near(), 1, 1e-5);
    EXPECT_NEAR(m.get_z_far(), 100, 1e-3);
    EXPECT_NEAR(m.get_fov(), 90, 1e-4);
    EXPECT_NEAR(m.get_aspect(), 1, 1e-5);
    expect_near(m.get_viewport_half_extents(), Vector2(1, 1), 1e-5f);
    EXPECT_EQ(m.get_pixels_per_meter(1000), 1000);
    EXPECT_FALSE(m.is_orthogonal());

    // A horizontal field of view of 90 degrees at aspect 2 is narrower
    // vertically.
    CameraMatrix h;
    h.set_perspective(90, 2, 1, 100, true);
    EXPECT_NEAR(h.get_fov(), 90, 1e-3);
    EXPECT_NEAR(h.get_aspect(), 2, 1e-5);
    EXPECT_NEAR(CameraMatrix::get_fovy(90, 0.5f), 53.130102, 1e-4);

    CameraMatrix keep = m;
    keep.set_perspective(60, 1, 5, 5); // zero depth
    keep.set_perspective(60, 0, 1, 5); // zero aspect
    keep.set_perspective(0, 1, 1, 5);  // zero sine
    EXPECT_TRUE(same_bits(keep, m));
}

TEST(CameraMatrix, FrustumRejectsMisorderedBounds) {
    CameraMatrix m;
    m.set_perspective(70, 1.5f, 0.1f, 50);
    CameraMatrix before = m;
    ReportCapture capture;
    m.set_frustum(1, -1, -1, 1, 1, 10);
    m.set_frustum(-1, 1, 1, -1, 1, 10);
    m.set_frustum(-1, 1, -1, 1, 10, 1);
    EXPECT_TRUE(same_bits(m, before));
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].function, "set_frustum");
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_right <= p_left\" is true.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"p_top <= p_bottom\" is true.");
    EXPECT_EQ(capture.reports[2].error, "Condition \"p_far <= p_near\" is true.");

    // A symmetric frustum equals the perspective of the same extent.
    CameraMatrix f, p;
    f.set_frustum(-1, 1, -1, 1, 1, 100);
    p.set_perspective(90, 1, 1, 100);
    expect_near(f, p, 1e-6f);
    CameraMatrix off;
    off.set_frustum(2, 1, Vector2(0.5f, 0), 1, 10);
    // Bounds -0.5 .. 1.5 at distance 1: the two sides add up.
    EXPECT_NEAR(off.get_fov(), 82.8750612, 1e-3);
    EXPECT_NE(off.matrix[2][0], 0);
}

TEST(CameraMatrix, OrthogonalAndEndpoints) {
    CameraMatrix m;
    m.set_orthogonal(-1, 1, -1, 1, 1, 3);
    EXPECT_EQ(m.matrix[0][0], 1);
    EXPECT_EQ(m.matrix[1][1], 1);
    EXPECT_EQ(m.matrix[2][2], -1);
    EXPECT_EQ(m.matrix[3][2], -2);
    EXPECT_EQ(m.matrix[3][3], 1);
    EXPECT_TRUE(m.is_orthogonal());
    Vector3 pts[8];
    ASSERT_TRUE(m.get_endpoints(Transform(), pts));
    const Vector3 want[8] = {{-1, 1, -3}, {-1, -1, -3}, {1, 1, -3}, {1, -1, -3},
                             {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {1, -1, -1}};
    for (int i = 0; i < 8; i++) expect_near(pts[i], want[i], 1e-6f);
    // Placed by a camera transform.
    ASSERT_TRUE(m.get_endpoints(Transform(Basis(), Vector3(10, 0, 0)), pts));
    expect_near(pts[0], Vector3(9, 1, -3), 1e-6f);

    CameraMatrix sized;
    sized.set_orthogonal(4, 2, 1, 3);
    expect_near(sized.get_viewport_half_extents(), Vector2(4, 2), 1e-5f);
    sized.set_orthogonal(4, 2, 1, 3, true);
    expect_near(sized.get_viewport_half_extents(), Vector2(2, 1), 1e-5f);

    ReportCapture capture;
    CameraMatrix zero;
    zero.set_zero();
    EXPECT_FALSE(zero.get_endpoints(Transform(), pts));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"!res\" is true. Returned: false");
}

TEST(CameraMatrix, ProjectionPlanesEncloseTheFrustum) {
    CameraMatrix m;
    m.set_perspective(60, 1.5f, 0.5f, 20);
    Transform cam(Basis(Vector3(0, 1, 0), 0.7f, Vector3(1, 2, 1)), Vector3(3, -1, 2));
    Vector<Plane> planes = m.get_projection_planes(cam);
    ASSERT_EQ(planes.size(), 6);
    Vector3 inside = cam.xform(Vector3(0.1f, -0.2f, -5));
    Vector3 behind = cam.xform(Vector3(0, 0, 1));
    Vector3 beyond = cam.xform(Vector3(0, 0, -30));
    bool behind_out = false, beyond_out = false;
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(planes[i].normal.length(), 1, 1e-5);
        EXPECT_LT(planes[i].distance_to(inside), 0) << i;
        behind_out = behind_out || planes[i].distance_to(behind) > 0;
        beyond_out = beyond_out || planes[i].distance_to(beyond) > 0;
    }
    EXPECT_TRUE(behind_out);
    EXPECT_TRUE(beyond_out);
    EXPECT_GT(planes[CameraMatrix::PLANE_FAR].distance_to(beyond), 0);
    // The frustum corners lie on their planes.
    Vector3 pts[8];
    ASSERT_TRUE(m.get_endpoints(cam, pts));
    EXPECT_NEAR(planes[CameraMatrix::PLANE_NEAR].distance_to(pts[4]), 0, 1e-4);
    EXPECT_NEAR(planes[CameraMatrix::PLANE_FAR].distance_to(pts[0]), 0, 1e-3);
    EXPECT_NEAR(planes[CameraMatrix::PLANE_LEFT].distance_to(pts[1]), 0, 1e-3);
}

TEST(CameraMatrix, InverseMatchesEigen) {
    CameraMatrix s;
    s.make_scale(Vector3(2, 4, 8));
    CameraMatrix d;
    d.make_scale(Vector3(0.5f, 0.25f, 0.125f));
    EXPECT_TRUE(equal(s.inverse(), d));

    CameraMatrix p;
    p.set_perspective(75, 1.3f, 0.1f, 100);
    CameraMatrix g = p * CameraMatrix(Transform(Basis(Vector3(1, 2, 0.5f), 0.9f), Vector3(1, -2, 3)));
    Eigen::Matrix4f e;
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) e(r, c) = g.matrix[c][r];
    }
    Eigen::Matrix4f inv = e.inverse();
    CameraMatrix gi = g.inverse();
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) EXPECT_NEAR(gi.matrix[c][r], inv(r, c), 1e-5 * (1 + std::abs(inv(r, c))));
    }
    expect_near(g * gi, CameraMatrix(), 1e-5f);
}

TEST(CameraMatrix, SingularInverseLeavesMatrixUnchanged) {
    // All zero: stops at the first pivot.
    CameraMatrix zero;
    zero.set_zero();
    CameraMatrix z = zero;
    z.invert();
    EXPECT_TRUE(same_bits(z, zero));

    // A zero row and column: the elimination gets three steps in before the
    // last pivot is exactly zero; nothing of that may be left behind.
    const float cols[4][4] = {{4, 1, 0, 2}, {1, 3, 0, 1}, {0, 0, 0, 0}, {2, 1, 0, 5}};
    CameraMatrix rank3 = from_columns(cols);
    CameraMatrix r = rank3;
    r.invert();
    EXPECT_TRUE(same_bits(r, rank3));
    EXPECT_TRUE(same_bits(rank3.inverse(), rank3));

    // Tiny but regular pivots whose product falls below 1e-7 count as
    // singular too.
    CameraMatrix tiny;
    tiny.make_scale(Vector3(0.01f, 0.01f, 0.01f));
    tiny.matrix[3][3] = 0.01f;
    CameraMatrix t = tiny;
    t.invert();
    EXPECT_TRUE(same_bits(t, tiny));
}

TEST(CameraMatrix, ProductsAndFits) {
    CameraMatrix bias;
    bias.set_light_bias();
    Plane lo = apply(bias, -1, -1, -1, 1), hi = apply(bias, 1, 1, 1, 1);
    EXPECT_EQ(lo, Plane(0, 0, 0, 1));
    EXPECT_EQ(hi, Plane(1, 1, 1, 1));

    CameraMatrix atlas;
    atlas.set_light_atlas_rect(Rect2(0.5f, 0.25f, 0.25f, 0.5f));
    EXPECT_EQ(apply(atlas, 1, 1, 0.3f, 1), Plane(0.75f, 0.75f, 0.3f, 1));

    CameraMatrix fit;
    fit.scale_translate_to_fit(AABB(Vector3(1, 2, 3), Vector3(2, 4, 8)));
    EXPECT_EQ(fit.xform(Vector3(1, 2, 3)), Vector3(-1, -1, -1));
    EXPECT_EQ(fit.xform(Vector3(3, 6, 11)), Vector3(1, 1, 1));

    // The product applies the right operand first.
    CameraMatrix a, b;
    a.set_perspective(50, 1, 1, 10);
    b = CameraMatrix(Transform(Basis(Vector3(0, 1, 0), 0.3f), Vector3(0, 0, -4)));
    Vector3 p(0.2f, 0.1f, 0.5f);
    expect_near((a * b).xform(p), a.xform(b.xform(p)), 1e-5f);
}

TEST(CameraMatrix, TransformRoundTrip) {
    Transform t(Basis(Vector3(1, 2, 3), 0.4f, Vector3(1, 2, 0.5f)), Vector3(7, -8, 9));
    CameraMatrix m(t);
    EXPECT_EQ(m.matrix[3][3], 1);
    EXPECT_EQ(m.matrix[0][3], 0);
    EXPECT_EQ(Transform(m), t);
}

TEST(CameraMatrix, StereoAndHeadMounted) {
    CameraMatrix mono, left, right;
    mono.set_perspective(90, 1, 1, 100);
    left.set_perspective(90, 1, 1, 100, false, 1, 0.1f, 10);
    right.set_perspective(90, 1, 1, 100, false, 2, 0.1f, 10);
    // The eyes are mirror images of each other.
    EXPECT_NEAR(left.matrix[2][0], -right.matrix[2][0], 1e-6);
    EXPECT_NEAR(left.matrix[3][0], -right.matrix[3][0], 1e-6);
    EXPECT_NE(left.matrix[3][0], 0);
    CameraMatrix none;
    none.set_perspective(90, 1, 1, 100, false, 0, 0.1f, 10);
    expect_near(none, mono, 1e-6f);

    CameraMatrix hl, hr, untouched;
    hl.set_for_hmd(1, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
    hr.set_for_hmd(2, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
    EXPECT_NEAR(hl.matrix[2][0], -hr.matrix[2][0], 1e-6);
    EXPECT_NEAR(hl.get_z_near(), 0.1f, 1e-6);
    untouched.set_for_hmd(0, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
    EXPECT_TRUE(same_bits(untouched, CameraMatrix()));
}

TEST(CameraMatrix, PixelsPerMeterOfDegenerateMatrix) {
    CameraMatrix zero;
    zero.set_zero();
    EXPECT_EQ(zero.get_pixels_per_meter(1000), 0); // not-a-number projection
}

} // namespace
