#include "core/math/basis.h"
#include "math_test_util.h"

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>

namespace {

using math_test::expect_near;
using math_test::ReportCapture;

using math_test::PI;

Basis from_eigen(const Eigen::Matrix3f& m) {
    return Basis(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
}

Eigen::Matrix3f to_eigen(const Basis& b) {
    Eigen::Matrix3f m;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) m(i, j) = b[i][j];
    }
    return m;
}

using math_test::diagonal;

TEST(Basis, AxisAngleMatchesEigen) {
    const Vector3 axes[] = {Vector3(0, 0, 1), Vector3(1, 2, 3).normalized(),
                            Vector3(-0.5f, 0.5f, 0.7071068f)};
    for (const Vector3& axis : axes) {
        for (float angle : {0.5f, -2.0f, 3.0f}) {
            Eigen::AngleAxisf aa(angle, Eigen::Vector3f(axis.x, axis.y, axis.z));
            expect_near(Basis(axis, angle), from_eigen(aa.toRotationMatrix()));
        }
    }
}

TEST(Basis, OrthogonalIndex) {
    Basis r(Vector3(0, 0, 1), PI / 2);
    EXPECT_EQ(r.get_orthogonal_index(), 1);
    Basis snapped;
    snapped.set_orthogonal_index(1);
    EXPECT_EQ(snapped, Basis(0, -1, 0, 1, 0, 0, 0, 0, 1));
    // Every table entry is a proper rotation and maps back to its index.
    for (int i = 0; i < 24; i++) {
        Basis b;
        b.set_orthogonal_index(i);
        EXPECT_EQ(b.determinant(), 1) << i;
        EXPECT_EQ(b.get_orthogonal_index(), i);
    }
    EXPECT_EQ(diagonal(-1, 1, 1).get_orthogonal_index(), 0); // a reflection
    EXPECT_EQ(Basis(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f).get_orthogonal_index(), 0);

    ReportCapture capture;
    Basis keep = diagonal(2, 3, 4);
    keep.set_orthogonal_index(24);
    keep.set_orthogonal_index(-1);
    EXPECT_EQ(keep, diagonal(2, 3, 4));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].function, "set_orthogonal_index");
    EXPECT_EQ(capture.reports[0].error, "Index p_index = 24 is out of bounds (24 = 24).");
}

TEST(Basis, EulerOrdersMatchEigenAndRoundTrip) {
    using Eigen::AngleAxisf;
    using Eigen::Vector3f;
    const Vector3 e(0.3f, -1.2f, 0.7f);
    const AngleAxisf X(e.x, Vector3f::UnitX()), Y(e.y, Vector3f::UnitY()), Z(e.z, Vector3f::UnitZ());
    struct Order {
        void (Basis::*set)(const Vector3&);
        Vector3 (Basis::*get)() const;
        Eigen::Matrix3f want;
    };
    const Order orders[] = {
        {&Basis::set_euler_xyz, &Basis::get_euler_xyz, (X * Y * Z).toRotationMatrix()},
        {&Basis::set_euler_xzy, &Basis::get_euler_xzy, (X * Z * Y).toRotationMatrix()},
        {&Basis::set_euler_yzx, &Basis::get_euler_yzx, (Y * Z * X).toRotationMatrix()},
        {&Basis::set_euler_yxz, &Basis::get_euler_yxz, (Y * X * Z).toRotationMatrix()},
        {&Basis::set_euler_zxy, &Basis::get_euler_zxy, (Z * X * Y).toRotationMatrix()},
        {&Basis::set_euler_zyx, &Basis::get_euler_zyx, (Z * Y * X).toRotationMatrix()},
    };
    for (const Order& o : orders) {
        Basis b;
        (b.*o.set)(e);
        expect_near(b, from_eigen(o.want));
        expect_near((b.*o.get)(), e, 1e-5f);
    }
    EXPECT_EQ(Basis(e), [&] {
        Basis b;
        b.set_euler_yxz(e);
        return b;
    }());
}

TEST(Basis, EulerSingularCases) {
    Basis b;
    b.set_euler_yxz(Vector3(PI / 2, 0.4f, 0.3f));
    Vector3 e = b.get_euler_yxz();
    EXPECT_EQ(e.x, PI / 2);
    EXPECT_NEAR(e.y, 0.1f, 1e-5);
    EXPECT_EQ(e.z, 0);
    // The same rotation is described either way.
    Basis again;
    again.set_euler_yxz(e);
    expect_near(again, b, 1e-5f);

    // Single-axis shortcuts return exact angles.
    EXPECT_EQ(Basis(Vector3(1, 0, 0), 0.5f).get_euler_yxz(), Vector3(0.5f, 0, 0));
    EXPECT_EQ(Basis(Vector3(0, 1, 0), 0.5f).get_euler_xyz(), Vector3(0, 0.5f, 0));

    // Gimbal lock in each order still rebuilds the same rotation.
    Basis locked;
    locked.set_euler_xyz(Vector3(0.2f, PI / 2, 0.1f));
    Basis rebuilt;
    rebuilt.set_euler_xyz(locked.get_euler_xyz());
    expect_near(rebuilt, locked, 1e-5f);
    locked.set_euler_zyx(Vector3(0.2f, -PI / 2, 0.1f));
    rebuilt.set_euler_zyx(locked.get_euler_zyx());
    expect_near(rebuilt, locked, 1e-5f);
}

TEST(Basis, AxisAngleExtraction) {
    struct Case {
        Basis b;
        Vector3 axis;
        float angle;
    };
    const Case cases[] = {
        {Basis(), Vector3(0, 1, 0), 0},
        {diagonal(1, -1, -1), Vector3(1, 0, 0), PI},
        {diagonal(-1, 1, -1), Vector3(0, 1, 0), PI},
        {diagonal(-1, -1, 1), Vector3(0, 0, 1), PI},
        {Basis(Vector3(0, 0, 1), 0.5f), Vector3(0, 0, 1), 0.5f},
        {Basis(Vector3(1, 2, 2) / 3.0f, 2.0f), Vector3(1, 2, 2) / 3.0f, 2.0f},
    };
    for (const Case& c : cases) {
        Vector3 axis;
        float angle;
        c.b.get_axis_angle(axis, angle);
        expect_near(axis, c.axis, 1e-5f);
        EXPECT_NEAR(angle, c.angle, 1e-5);
    }
}

TEST(Basis, ScaleAndRotationParts) {
    EXPECT_EQ(diagonal(2, 3, 4).get_scale(), Vector3(2, 3, 4));
    EXPECT_EQ(diagonal(-2, 3, 4).get_scale(), Vector3(-2, -3, -4));
    EXPECT_EQ(diagonal(-2, 3, 4).get_scale_abs(), Vector3(2, 3, 4));
    expect_near(diagonal(-2, 3, 4).get_rotation_quat(), Quat(1, 0, 0, 0));
    Basis rs(Vector3(0, 1, 0), 0.6f, Vector3(2, 3, 4));
    expect_near(rs.get_scale(), Vector3(2, 3, 4), 1e-5f);
    expect_near(rs.get_rotation_euler(), Vector3(0, 0.6f, 0), 1e-5f);
    Vector3 axis;
    float angle;
    rs.get_rotation_axis_angle(axis, angle);
    expect_near(axis, Vector3(0, 1, 0), 1e-5f);
    EXPECT_NEAR(angle, 0.6f, 1e-5);
    Basis(Vector3(0, 1, 0), 0.6f, Vector3(2, 2, 2)).get_rotation_axis_angle_local(axis, angle);
    expect_near(axis, Vector3(0, -1, 0), 1e-5f); // the transpose turns the other way
    EXPECT_NEAR(angle, -0.6f, 1e-5);
    // Row lengths for the local scale.
    EXPECT_EQ(Basis(0, 2, 0, 3, 0, 0, 0, 0, 1).get_scale_local(), Vector3(-2, -3, -1));

    Basis rot;
    Vector3 s = rs.rotref_posscale_decomposition(rot);
    expect_near(s, Vector3(2, 3, 4), 1e-5f);
    expect_near(rot, Basis(Vector3(0, 1, 0), 0.6f), 1e-6f);
    expect_near(rot * diagonal(s.x, s.y, s.z), rs, 1e-5f);
}

TEST(Basis, Orthonormalize) {
    EXPECT_EQ(diagonal(2, 3, 4).orthonormalized(), Basis());
    Basis zero_x(0, 1, 0, 0, 1, 1, 0, 0, 1);
    Basis o = zero_x.orthonormalized();
    EXPECT_EQ(o.get_axis(0), Vector3());
    EXPECT_NEAR(o.get_axis(1).length(), 1, 1e-6);
    EXPECT_NEAR(o.get_axis(2).length(), 1, 1e-6);
    // A skewed basis comes out as the Q of its QR decomposition.
    Basis skew(1, 0.5f, 0.2f, 0.1f, 2, 0.3f, 0.2f, 0.1f, 3);
    Eigen::HouseholderQR<Eigen::Matrix3f> qr(to_eigen(skew));
    Eigen::Matrix3f q = qr.householderQ();
    Eigen::Matrix3f r = qr.matrixQR().triangularView<Eigen::Upper>();
    for (int i = 0; i < 3; i++) {
        if (r(i, i) < 0) q.col(i) = -q.col(i);
    }
    expect_near(skew.orthonormalized(), from_eigen(q), 1e-6f);
    EXPECT_TRUE(skew.orthonormalized().is_rotation());
}

TEST(Basis, Diagonalize) {
    Basis b(2, 1, 0, 1, 2, 0, 0, 0, 5);
    Basis rot = b.diagonalize();
    expect_near(b, diagonal(1, 3, 5), 1e-6f);
    const float c = 0.70710677f;
    EXPECT_EQ(rot, Basis(c, -c, 0, c, c, 0, 0, 0, 1));

    Basis d = diagonal(4, 5, 6);
    EXPECT_EQ(d.diagonalize(), Basis());
    EXPECT_EQ(d, diagonal(4, 5, 6));

    // A general symmetric matrix: the eigenvalues agree with Eigen's and the
    // rotation reproduces the original.
    Basis s(4, 1, 0.5f, 1, 3, 0.25f, 0.5f, 0.25f, 1);
    Basis original = s;
    Basis acc = s.diagonalize();
    EXPECT_TRUE(s.is_diagonal());
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3f> solver(to_eigen(original));
    float values[3] = {s[0][0], s[1][1], s[2][2]};
    std::sort(values, values + 3);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(values[i], solver.eigenvalues()(i), 1e-5);
    expect_near(acc.transposed() * s * acc, original, 1e-5f);
}

TEST(Basis, Inverse) {
    EXPECT_EQ(diagonal(2, 4, 8).inverse(), diagonal(0.5f, 0.25f, 0.125f));
    Basis m(1, 2, 3, 0, 1, 4, 5, 6, 0);
    Eigen::Matrix3f inv = to_eigen(m).inverse();
    expect_near(m.inverse(), from_eigen(inv), 1e-5f);
    expect_near(m * m.inverse(), Basis(), 1e-5f);
    Basis singular = Basis(1, 2, 3, 2, 4, 6, 0, 0, 1).inverse();
    EXPECT_FALSE(std::isfinite(singular[0][0]));
}

TEST(Basis, Products) {
    Basis a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    Basis b(Vector3(1, 1, 0).normalized(), 0.8f);
    expect_near(a * b, from_eigen(to_eigen(a) * to_eigen(b)), 1e-5f);
    EXPECT_EQ(a.transposed(), Basis(1, 4, 7, 2, 5, 8, 3, 6, 10));
    Vector3 v(0.5f, -1, 2);
    expect_near((a * b).xform(v), a.xform(b.xform(v)), 1e-5f);
    expect_near(b.xform_inv(b.xform(v)), v, 1e-6f);
    EXPECT_EQ(a.determinant(), -3);
    // Global scale multiplies rows, local scale columns.
    EXPECT_EQ(a.scaled(Vector3(1, 2, 3)), Basis(1, 2, 3, 8, 10, 12, 21, 24, 30));
    EXPECT_EQ(a.scaled_local(Vector3(1, 2, 3)), Basis(1, 4, 9, 4, 10, 18, 7, 16, 30));
    expect_near(a.rotated(Vector3(0, 0, 1), 0.3f), Basis(Vector3(0, 0, 1), 0.3f) * a);
    expect_near(a.rotated_local(Vector3(0, 0, 1), 0.3f), a * Basis(Vector3(0, 0, 1), 0.3f));
    expect_near(a.rotated(Vector3(0.1f, 0.2f, 0.3f)), Basis(Vector3(0.1f, 0.2f, 0.3f)) * a);
}

TEST(Basis, FromZ) {
    const Vector3 zs[] = {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0.6f, 0, 0.8f),
                          Vector3(1, 2, 3).normalized()};
    for (const Vector3& z : zs) {
        Basis b;
        b.from_z(z);
        EXPECT_EQ(b[2], z);
        EXPECT_TRUE(b.is_orthogonal());
    }
}

TEST(Basis, Predicates) {
    EXPECT_FALSE(diagonal(1, 1, 1.0004f).is_rotation());
    EXPECT_TRUE(diagonal(1, 1, 1.000004f).is_rotation());
    EXPECT_FALSE(diagonal(-1, 1, 1).is_rotation());
    EXPECT_TRUE(Basis(Vector3(1, 2, 3).normalized(), 1.0f).is_rotation());
    Basis sym(1, 100, 0, 100.05f, 1, 0, 0, 0, 1);
    EXPECT_TRUE(sym.is_symmetric());
    sym[1][0] = 100.2f;
    EXPECT_FALSE(sym.is_symmetric());
    EXPECT_TRUE(diagonal(1, 2, 3).is_diagonal());
    EXPECT_FALSE(Basis(1, 0, 0, 0, 1, 0.0001f, 0, 0, 1).is_diagonal());
    EXPECT_TRUE(Basis().is_equal_approx_ratio(diagonal(100, 1, 1), diagonal(100.05f, 1, 1), UNIT_TOLERANCE));
    EXPECT_FALSE(Basis().is_equal_approx_ratio(diagonal(100, 1, 1), diagonal(100.2f, 1, 1), UNIT_TOLERANCE));
    Basis nan = Basis();
    nan[1][1] = NAN;
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(Basis, QuaternionConversionMatchesEigen) {
    const Vector3 eulers[] = {Vector3(0.3f, -1.2f, 0.7f), Vector3(3, 0.1f, -3), Vector3(0, PI, 0),
                              Vector3(PI, 0, 0), Vector3(0, 0, PI)};
    for (const Vector3& e : eulers) {
        Basis b(e);
        Quat q = b.get_quat();
        Eigen::Quaternionf want(to_eigen(b));
        float sign = q.dot(Quat(want.x(), want.y(), want.z(), want.w())) < 0 ? -1.0f : 1.0f;
        expect_near(q * sign, Quat(want.x(), want.y(), want.z(), want.w()), 1e-6f);
        expect_near(Basis(q), b, 1e-6f);
    }
}

TEST(Basis, Slerp) {
    expect_near(diagonal(2, 2, 2).slerp(Basis(), 0.5f), diagonal(1.5f, 1.5f, 1.5f), 1e-6f);
    Basis a(Vector3(0, 1, 0), 0.2f), b(Vector3(0, 1, 0), 1.4f);
    expect_near(a.slerp(b, 0.5f), Basis(Vector3(0, 1, 0), 0.8f), 1e-6f);
}

} // namespace
