#include "core/math/transform_2d.h"
#include "math_test_util.h"

namespace {

using math_test::expect_near;

using math_test::PI;

void expect_near(const Transform2D& a, const Transform2D& b, float tol = 1e-6f) {
    for (int i = 0; i < 3; i++) expect_near(a[i], b[i], tol);
}

TEST(Transform2D, RotationConstructor) {
    Transform2D t(PI / 2, Vector2(5, 0));
    expect_near(t.xform(Vector2(1, 0)), Vector2(5, 1));
    EXPECT_NEAR(t.get_rotation(), PI / 2, 1e-6);
    expect_near(t.get_scale(), Vector2(1, 1));
    expect_near(t.xform_inv(t.xform(Vector2(3, -2))), Vector2(3, -2), 1e-5f);
}

TEST(Transform2D, Inverses) {
    Transform2D t(Vector2(2, 0), Vector2(0, 3), Vector2(4, 5));
    expect_near(t.affine_inverse(),
                Transform2D(Vector2(0.5f, 0), Vector2(0, 1.0f / 3), Vector2(-2, -5.0f / 3)));
    // The transpose form is not the inverse of a scaled basis.
    EXPECT_EQ(t.inverse(), Transform2D(Vector2(2, 0), Vector2(0, 3), Vector2(-8, -15)));
    // For a rotation both agree and undo the transform.
    Transform2D r(0.7f, Vector2(3, -1));
    expect_near(r.inverse(), r.affine_inverse(), 1e-6f);
    expect_near(r * r.inverse(), Transform2D(), 1e-6f);
    Transform2D skew(Vector2(1, 0.5f), Vector2(0.25f, 2), Vector2(1, 1));
    expect_near(skew * skew.affine_inverse(), Transform2D(), 1e-6f);
}

TEST(Transform2D, MirroredScaleSurvivesRotation) {
    Transform2D m(Vector2(1, 0), Vector2(0, -1), Vector2(2, 3));
    EXPECT_EQ(m.basis_determinant(), -1);
    EXPECT_EQ(m.get_scale(), Vector2(1, -1));
    m.set_rotation(0.3f);
    expect_near(m.get_scale(), Vector2(1, -1));
    EXPECT_NEAR(m.get_rotation(), 0.3f, 1e-6);
    EXPECT_EQ(m.get_origin(), Vector2(2, 3));
}

TEST(Transform2D, RotateTranslateScale) {
    expect_near(Transform2D(0, Vector2(1, 0)).rotated(PI / 2).get_origin(), Vector2(0, 1));
    expect_near(Transform2D(PI / 2, Vector2()).translated(Vector2(1, 0)).get_origin(), Vector2(0, 1));
    Transform2D s = Transform2D(Vector2(1, 1), Vector2(1, 0), Vector2(1, 1)).scaled(Vector2(2, 3));
    EXPECT_EQ(s, Transform2D(Vector2(2, 3), Vector2(2, 0), Vector2(2, 3)));
    EXPECT_EQ(Transform2D(Vector2(1, 1), Vector2(1, 0), Vector2(1, 1)).basis_scaled(Vector2(2, 3)),
              Transform2D(Vector2(2, 3), Vector2(2, 0), Vector2(1, 1)));
    Transform2D t(Vector2(3, 0), Vector2(0, 2), Vector2(1, 1));
    t.translate(1, 1);
    EXPECT_EQ(t.get_origin(), Vector2(4, 3));
    EXPECT_EQ(t.untranslated().get_origin(), Vector2());
    t.set_scale(Vector2(5, -1));
    EXPECT_EQ(t, Transform2D(Vector2(5, 0), Vector2(0, -1), Vector2(4, 3)));
}

TEST(Transform2D, Orthonormalize) {
    Transform2D t(Vector2(2, 0), Vector2(1, 3), Vector2(7, 7));
    EXPECT_EQ(t.orthonormalized(), Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(7, 7)));
    Transform2D z(Vector2(0, 0), Vector2(0, 3), Vector2());
    EXPECT_EQ(z.orthonormalized(), Transform2D(Vector2(0, 0), Vector2(0, 1), Vector2()));
}

TEST(Transform2D, CompositionAppliesTheRightFirst) {
    Transform2D a(0.4f, Vector2(1, 2));
    a.scale_basis(Vector2(2, 0.5f));
    Transform2D b(-1.1f, Vector2(-3, 0.5f));
    Vector2 p(0.3f, -4);
    expect_near((a * b).xform(p), a.xform(b.xform(p)), 1e-5f);
    Transform2D c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
}

TEST(Transform2D, Interpolation) {
    Transform2D a(0.2f, Vector2(0, 0));
    a.set_scale(Vector2(2, 2));
    Transform2D b(1.4f, Vector2(4, -2));
    b.set_scale(Vector2(3, 3));
    expect_near(a.interpolate_with(b, 0), a, 1e-6f);
    expect_near(a.interpolate_with(b, 1), b, 1e-5f);
    Transform2D mid = a.interpolate_with(b, 0.5f);
    EXPECT_NEAR(mid.get_rotation(), 0.8f, 1e-6);
    expect_near(mid.get_origin(), Vector2(2, -1));
    // Near-parallel rotations take the linear branch and still land between.
    EXPECT_NEAR(
        Transform2D(0.1f, Vector2()).interpolate_with(Transform2D(0.12f, Vector2()), 0.5f).get_rotation(),
        0.11f, 1e-5);
    // Across the +-pi seam the shorter way round is taken.
    EXPECT_NEAR(std::abs(Transform2D(3.0f, Vector2())
                             .interpolate_with(Transform2D(-3.0f, Vector2()), 0.5f)
                             .get_rotation()),
                PI, 1e-5);
    // Opposite rotations still blend into a proper rotation.
    Transform2D half = Transform2D(0, Vector2()).interpolate_with(Transform2D(PI, Vector2()), 0.5f);
    expect_near(half.get_scale(), Vector2(1, 1));
}

TEST(Transform2D, InterpolationKeepsNonUniformAndMirroredScale) {
    // Endpoints are reproduced for a non-uniform scale, and a mirrored
    // transform keeps its rotation's direction.
    Transform2D a(0.3f, Vector2(1, 1));
    a.set_scale(Vector2(1, 3));
    Transform2D b(0.9f, Vector2(2, 2));
    b.set_scale(Vector2(2, 1));
    expect_near(a.interpolate_with(b, 0), a, 1e-6f);
    expect_near(a.interpolate_with(b, 1), b, 1e-6f);
    Transform2D m(0.5f, Vector2());
    m.set_scale(Vector2(1, -1));
    Transform2D same = m.interpolate_with(m, 0.5f);
    expect_near(same, m, 1e-6f);
    EXPECT_NEAR(same.get_rotation(), 0.5f, 1e-6);
}

TEST(Transform2D, ExactAndApproximateComparison) {
    Transform2D a(1, 0, 0, 1, 5, 5);
    Transform2D b(1, 0, 0, 1, 5, 5.0000004f);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a.is_equal_approx(b));
}

} // namespace
