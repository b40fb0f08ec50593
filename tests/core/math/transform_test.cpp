#include "core/math/transform.h"
#include "math_test_util.h"

#include <eigen3/Eigen/Geometry>

namespace {

using math_test::expect_near;

using math_test::PI;

void expect_near(const Transform& a, const Transform& b, float tol = 1e-6f) {
    expect_near(a.basis, b.basis, tol);
    expect_near(a.origin, b.origin, tol);
}

using math_test::diagonal;

TEST(Transform, Inverses) {
    Transform t(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));
    expect_near(t.inverse() * t, Transform());
    expect_near(t * t.inverse(), Transform());
    EXPECT_EQ(Transform(diagonal(2, 4, 8), Vector3(2, 4, 8)).affine_inverse(),
              Transform(diagonal(0.5f, 0.25f, 0.125f), Vector3(-1, -1, -1)));
    // The rigid inverse of a scaled basis is not its inverse.
    EXPECT_EQ(Transform(diagonal(2, 2, 2)).inverse(), Transform(diagonal(2, 2, 2)));

    // A general affine transform against Eigen.
    Transform a(Basis(1, 0.5f, 0, 0.2f, 2, 0.1f, 0, 0.3f, 1.5f), Vector3(-1, 4, 2));
    Eigen::Affine3f e = Eigen::Affine3f::Identity();
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) e.matrix()(i, j) = a.basis[i][j];
        e.matrix()(i, 3) = a.origin[i];
    }
    Eigen::Matrix4f inv = e.inverse(Eigen::Affine).matrix();
    Transform got = a.affine_inverse();
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR(got.basis[i][j], inv(i, j), 1e-6);
        EXPECT_NEAR(got.origin[i], inv(i, 3), 1e-6);
    }
}

TEST(Transform, TranslateRotateScale) {
    EXPECT_EQ(Transform(diagonal(2, 2, 2)).translated(Vector3(1, 0, 0)).origin, Vector3(2, 0, 0));
    expect_near(Transform(Basis(Vector3(0, 0, 1), PI / 2)).translated(Vector3(1, 0, 0)).origin,
                Vector3(0, 1, 0));
    Transform t(Basis(), Vector3(1, 0, 0));
    expect_near(t.rotated(Vector3(0, 0, 1), PI / 2).origin, Vector3(0, 1, 0));
    Transform rb = t;
    rb.rotate_basis(Vector3(0, 0, 1), PI / 2);
    EXPECT_EQ(rb.origin, Vector3(1, 0, 0));
    expect_near(rb.basis, Basis(Vector3(0, 0, 1), PI / 2));
    EXPECT_EQ(Transform(Basis(), Vector3(1, 1, 1)).scaled(Vector3(2, 3, 4)),
              Transform(diagonal(2, 3, 4), Vector3(2, 3, 4)));
    Transform sb(Basis(), Vector3(1, 1, 1));
    sb.scale_basis(Vector3(2, 3, 4));
    EXPECT_EQ(sb, Transform(diagonal(2, 3, 4), Vector3(1, 1, 1)));
    Transform tr(diagonal(1, 2, 3));
    tr.translate(1, 1, 1);
    EXPECT_EQ(tr.origin, Vector3(1, 2, 3));
    EXPECT_EQ(Transform(diagonal(2, 3, 4), Vector3(5, 5, 5)).orthonormalized(),
              Transform(Basis(), Vector3(5, 5, 5)));
}

TEST(Transform, LookAt) {
    expect_near(Transform().looking_at(Vector3(0, 0, -5), Vector3(0, 1, 0)).basis, Basis());
    Transform down = Transform().looking_at(Vector3(0, -5, 0), Vector3(0, 1, 0));
    EXPECT_EQ(down.basis.get_axis(0), Vector3());
    EXPECT_EQ(down.basis.get_axis(1), Vector3());
    Transform t;
    t.set_look_at(Vector3(1, 2, 3), Vector3(4, 2, 3), Vector3(0, 1, 0));
    EXPECT_EQ(t.origin, Vector3(1, 2, 3));
    expect_near(t.xform(Vector3(0, 0, -3)), Vector3(4, 2, 3), 1e-5f); // -z looks at the target
    EXPECT_TRUE(t.basis.is_rotation());
    // The receiver is unchanged by looking_at.
    Transform r(Basis(), Vector3(0, 0, 1));
    r.looking_at(Vector3(1, 0, 0), Vector3(0, 1, 0));
    EXPECT_EQ(r, Transform(Basis(), Vector3(0, 0, 1)));
}

TEST(Transform, Interpolation) {
    Transform a(Basis(Vector3(0, 1, 0), 0.2f, Vector3(1, 1, 1)), Vector3(0, 0, 0));
    Transform b(Basis(Vector3(0, 1, 0), 1.0f, Vector3(3, 3, 3)), Vector3(2, 4, 6));
    expect_near(a.interpolate_with(b, 0), a, 1e-6f);
    expect_near(a.interpolate_with(b, 1), b, 1e-5f);
    Transform mid = a.interpolate_with(b, 0.5f);
    expect_near(mid.origin, Vector3(1, 2, 3));
    expect_near(mid.basis.get_scale(), Vector3(2, 2, 2), 1e-5f);
    expect_near(mid.basis.orthonormalized(), Basis(Vector3(0, 1, 0), 0.6f), 1e-6f);
    // A mirrored basis stays mirrored.
    Transform m(diagonal(-1, 1, 1));
    EXPECT_LT(m.interpolate_with(m, 0.5f).basis.determinant(), 0);
}

TEST(Transform, Composition) {
    Transform a(Basis(), Vector3(1, 2, 3)), b(Basis(), Vector3(10, 20, 30));
    EXPECT_EQ((a * b).origin, Vector3(11, 22, 33));
    EXPECT_EQ((Transform(diagonal(2, 2, 2), Vector3(1, 2, 3)) * b).origin, Vector3(21, 42, 63));
    Transform c(Basis(Vector3(1, 1, 0).normalized(), 0.7f, Vector3(1, 2, 3)), Vector3(-1, 0, 2));
    Transform d(Basis(Vector3(0, 0, 1), -0.4f), Vector3(3, 1, 1));
    Vector3 p(0.5f, -2, 1);
    expect_near((c * d).xform(p), c.xform(d.xform(p)), 1e-5f);
    Transform e = c;
    e *= d;
    EXPECT_EQ(e, c * d);
    expect_near(d.xform_inv(d.xform(p)), p, 1e-6f);
}

TEST(Transform, Comparison) {
    Transform a(Basis(), Vector3(1, 2, 3));
    Transform b(Basis(), Vector3(1, 2, 3.0000002f));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a.is_equal_approx(b));
    Transform n(Basis(), Vector3(NAN, 0, 0));
    EXPECT_FALSE(n == n);
}

} // namespace
