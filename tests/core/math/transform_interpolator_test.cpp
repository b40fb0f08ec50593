#include "core/math/transform_interpolator.h"
#include "math_test_util.h"

namespace {

using math_test::expect_near;
using TI = TransformInterpolator;

using math_test::PI;

using math_test::diagonal;

TEST(TransformInterpolator, MethodChoice) {
    const Basis rot_y0 = Basis(Vector3(0, 1, 0), 0.0f);
    const Basis rot_y90 = Basis(Vector3(0, 1, 0), PI / 2);
    struct Case {
        const char* name;
        Basis a, b;
        TI::Method want;
    };
    const Case cases[] = {
        {"identical rotations", Basis(), Basis(), TI::METHOD_LERP},
        {"two rotations", rot_y0, rot_y90, TI::METHOD_SLERP},
        {"same rotation, other scale", diagonal(2, 2, 2) * rot_y90, rot_y90, TI::METHOD_LERP},
        {"scaled first", diagonal(2, 2, 2), Basis(Vector3(0, 0, 1), PI / 2), TI::METHOD_SCALED_SLERP},
        {"scaled second", Basis(Vector3(0, 0, 1), PI / 2), diagonal(2, 2, 2), TI::METHOD_SCALED_SLERP},
        {"tiny axis", Basis(0.002236f, 0, 0, 0, 1, 0, 0, 0, 1), rot_y90, TI::METHOD_LERP},
        {"mirrored", diagonal(-1, 1, 1), rot_y90, TI::METHOD_LERP},
        {"sheared", Basis(1, 0.3f, 0, 0, 1, 0, 0, 0, 1), rot_y90, TI::METHOD_LERP},
    };
    for (const Case& c : cases) EXPECT_EQ(TI::find_method(c.a, c.b), c.want) << c.name;
}

TEST(TransformInterpolator, SlerpOfRotations) {
    Basis r;
    TI::interpolate_basis(Basis(), Basis(Vector3(0, 1, 0), PI / 2), r, 0.5f);
    expect_near(r, Basis(Vector3(0, 1, 0), PI / 4));
}

TEST(TransformInterpolator, LerpOfSameRotationWithScale) {
    const Basis rot = Basis(Vector3(0, 1, 0), PI / 2);
    Basis r;
    TI::interpolate_basis(diagonal(2, 2, 2) * rot, rot, r, 0.5f);
    expect_near(r, diagonal(1.5f, 1.5f, 1.5f) * rot);
}

TEST(TransformInterpolator, ScaledSlerp) {
    const Basis a = diagonal(2, 2, 2);
    const Basis b = Basis(Vector3(0, 0, 1), PI / 2);
    Basis r;
    TI::interpolate_basis(a, b, r, 0);
    expect_near(r, a);
    TI::interpolate_basis(a, b, r, 1);
    expect_near(r, b);
    TI::interpolate_basis(a, b, r, 0.5f);
    expect_near(r, Basis(Vector3(0, 0, 1), PI / 4, Vector3(1.5f, 1.5f, 1.5f)), 1e-6f);
}

TEST(TransformInterpolator, LinearCollapseGuard) {
    Basis r;
    TI::interpolate_basis_linear(diagonal(1, 1, 1), diagonal(-1, -1, -1), r, 0.5f);
    EXPECT_EQ(r, diagonal(0.0001f, 0.0001f, 0.0001f));
    // A row that keeps some length is left alone.
    TI::interpolate_basis_linear(Basis(1, 0, 0, 0, 1, 0, 0, 0.5f, 1), diagonal(-1, -1, -1), r, 0.5f);
    EXPECT_EQ(r[2], Vector3(0, 0.25f, 0));
}

TEST(TransformInterpolator, Transforms) {
    Transform prev(Basis(), Vector3(0, 0, 0));
    Transform curr(Basis(Vector3(0, 1, 0), PI / 2), Vector3(2, 4, 6));
    Transform r;
    TI::interpolate_transform(prev, curr, r, 0.5f);
    expect_near(r.origin, Vector3(1, 2, 3));
    expect_near(r.basis, Basis(Vector3(0, 1, 0), PI / 4));
    // An unknown method value lerps.
    TI::interpolate_transform_via_method(prev, curr, r, 0.5f, TI::Method(7));
    Transform lerped;
    TI::interpolate_transform_via_method(prev, curr, lerped, 0.5f, TI::METHOD_LERP);
    EXPECT_EQ(r, lerped);
}

TEST(TransformInterpolator, Helpers) {
    Vector3 v;
    EXPECT_EQ(TI::_vec3_normalize(v), 0);
    EXPECT_EQ(v, Vector3());
    v = Vector3(0, 3, 4);
    EXPECT_EQ(TI::_vec3_normalize(v), 5);
    expect_near(v, Vector3(0, 0.6f, 0.8f));

    Basis b(2, 0, 0, 0, 0, -3, 0, 4, 0);
    Vector3 lengths = TI::_basis_orthonormalize(b);
    EXPECT_EQ(lengths, Vector3(2, 4, 3));
    EXPECT_TRUE(b.is_rotation());

    EXPECT_EQ(TI::checksum_transform(Transform(Basis(), Vector3(1, 2, 3))), 5);

    EXPECT_TRUE(TI::_basis_is_orthogonal_any_scale(diagonal(2, 3, 4)));
    EXPECT_FALSE(TI::_basis_is_orthogonal_any_scale(Basis(1, 0.5f, 0, 0, 1, 0, 0, 0, 1)));
    EXPECT_FALSE(TI::_basis_is_orthogonal_any_scale(diagonal(1, 0, 1)));
    EXPECT_TRUE(TI::_basis_is_orthogonal(Basis(1, 0.004f, 0, 0, 1, 0, 0, 0, 1), 0.01f));
    EXPECT_FALSE(TI::_basis_is_orthogonal(Basis(1, 0.2f, 0, 0, 1, 0, 0, 0, 1), 0.01f));
}

} // namespace
