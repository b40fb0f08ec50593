#include "core/math/basis.h"
#include "core/math/quat.h"
#include "math_test_util.h"

#include <eigen3/Eigen/Geometry>

namespace {

using math_test::expect_near;

using math_test::PI;

Quat from_eigen(const Eigen::Quaternionf& q) {
    return Quat(q.x(), q.y(), q.z(), q.w());
}

Eigen::Quaternionf to_eigen(const Quat& q) {
    return Eigen::Quaternionf(q.w, q.x, q.y, q.z);
}

TEST(Quat, AxisAngle) {
    expect_near(Quat(Vector3(0, 0, 2), PI), Quat(0, 0, 1, 0));
    EXPECT_EQ(Quat(Vector3(0, 0, 0), 1), Quat(0, 0, 0, 0));
    Eigen::Quaternionf want(Eigen::AngleAxisf(1.1f, Eigen::Vector3f(1, 2, 3).normalized()));
    expect_near(Quat(Vector3(1, 2, 3), 1.1f), from_eigen(want));
}

TEST(Quat, EulerAgreesWithBasis) {
    const Vector3 e(0.3f, -1.2f, 0.7f);
    Quat yxz(e);
    expect_near(Basis(yxz), Basis(e), 1e-6f);
    expect_near(yxz.get_euler_yxz(), e, 1e-5f);
    Quat xyz;
    xyz.set_euler_xyz(e);
    Basis bxyz;
    bxyz.set_euler_xyz(e);
    expect_near(Basis(xyz), bxyz, 1e-6f);
    expect_near(xyz.get_euler_xyz(), e, 1e-5f);
}

TEST(Quat, ProductComposesLikeBases) {
    Quat qx(Vector3(1, 0, 0), PI / 2), qy(Vector3(0, 1, 0), PI / 2);
    expect_near(Basis(qx * qy), Basis(qx) * Basis(qy), 1e-6f);
    Quat a(Vector3(1, 2, 3), 0.4f), b(Vector3(-1, 0, 2), 2.2f);
    expect_near(a * b, from_eigen(to_eigen(a) * to_eigen(b)), 1e-6f);
    Quat c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    Quat h(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(h.inverse(), Quat(-0.5f, -0.5f, -0.5f, 0.5f));
    EXPECT_EQ(h * h.inverse(), Quat());
}

TEST(Quat, LengthAndNormalization) {
    EXPECT_TRUE(Quat(0, 0, 0, 1.0004f).is_normalized());
    EXPECT_FALSE(Quat(0, 0, 0, 1.0006f).is_normalized());
    EXPECT_EQ(Quat(0, 3, 0, 4).length(), 5);
    expect_near(Quat(0, 3, 0, 4).normalized(), Quat(0, 0.6f, 0, 0.8f));
    Quat zero(0, 0, 0, 0);
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.w));
    EXPECT_TRUE(Quat(1, 0, 0, 0).is_equal_approx(Quat(1.000001f, 0, 0, 0.000001f)));
}

TEST(Quat, AngleTo) {
    Quat q(Vector3(1, 1, 0), 0.9f);
    EXPECT_NEAR(q.angle_to(-q), 0, 1e-3);
    for (const Vector3& axis : {Vector3(1, 0, 0), Vector3(0.6f, 0, 0.8f)}) {
        EXPECT_NEAR(Quat().angle_to(Quat(axis, 0.5f)), 0.5f, 1e-5);
    }
    EXPECT_NEAR(Quat(Vector3(0, 0, 1), 0.2f).angle_to(Quat(Vector3(0, 0, 1), 1.2f)), 1.0f, 1e-5);
}

TEST(Quat, SlerpMatchesEigen) {
    // The negative twin of the identity is the same rotation: no turn.
    for (float t : {0.0f, 0.3f, 1.0f}) expect_near(Quat().slerp(Quat(0, 0, 0, -1), t), Quat());
    expect_near(Quat().slerp(Quat(Vector3(0, 0, 1), PI / 2), 0.5f), Quat(Vector3(0, 0, 1), PI / 4));
    const Quat pairs[][2] = {
        {Quat(Vector3(1, 2, 3), 0.4f), Quat(Vector3(-1, 0, 2), 2.2f)},
        {Quat(Vector3(0, 1, 0), 0.1f), Quat(Vector3(0, 1, 0), 0.1f + 1e-4f)},
        {Quat(Vector3(1, 0, 0), 3.0f), Quat(Vector3(1, 0, 0), -3.0f)}, // shorter arc through pi
    };
    for (const auto& p : pairs) {
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            Eigen::Quaternionf want = to_eigen(p[0]).slerp(t, to_eigen(p[1]));
            expect_near(p[0].slerp(p[1], t), from_eigen(want), 1e-6f);
        }
    }
}

TEST(Quat, SlerpWithoutInversion) {
    // Nearly parallel: the receiver comes back unchanged.
    Quat a(Vector3(0, 0, 1), 0.0f);
    Quat b(0, 0, 0.0099999f, 0.99995f);
    EXPECT_EQ(a.slerpni(b, 0.7f), a);
    // Opposite hemispheres: the longer arc is kept.
    Quat from(Vector3(0, 0, 1), 0.2f), to = -Quat(Vector3(0, 0, 1), 0.6f);
    Quat mid = from.slerpni(to, 0.5f);
    expect_near(Basis(mid), Basis(Vector3(0, 0, 1), 0.4f + PI), 1e-5f);
}

TEST(Quat, CubicSlerpEndpoints) {
    Quat a(Vector3(1, 0, 0), 0.3f), b(Vector3(0, 1, 1), 1.3f);
    Quat pre(Vector3(0, 0, 1), -0.5f), post(Vector3(1, 1, 0), 2.0f);
    expect_near(a.cubic_slerp(b, pre, post, 0), a, 1e-6f);
    expect_near(a.cubic_slerp(b, pre, post, 1), b, 1e-6f);
    // With b on the far hemisphere the end is -b: the same rotation.
    expect_near(a.cubic_slerp(-b, pre, post, 1), b, 1e-6f);
}

} // namespace
