#pragma once

#include "core/math/basis.h"
#include "core/math/quat.h"
#include "core/math/transform.h"

// Interpolates between the transform of the previous physics tick and the
// current one. A pair of bases is first classified, since it may carry
// scale, be nearly identical or not be a rotation at all.
class TransformInterpolator {
public:
    enum Method {
        METHOD_LERP,         // element-wise lerp of the basis
        METHOD_SLERP,        // both bases are rotations of unit scale
        METHOD_SCALED_SLERP, // slerp the rotations, lerp the axis lengths
    };

    TransformInterpolator() = delete;

    static void interpolate_transform(const Transform& p_prev, const Transform& p_curr, Transform& r_result,
                                      real_t p_fraction);
    static void interpolate_transform_via_method(const Transform& p_prev, const Transform& p_curr,
                                                 Transform& r_result, real_t p_fraction, Method p_method);
    static void interpolate_basis(const Basis& p_prev, const Basis& p_curr, Basis& r_result,
                                  real_t p_fraction);
    // Any value other than the slerp methods lerps.
    static void interpolate_basis_via_method(const Basis& p_prev, const Basis& p_curr, Basis& r_result,
                                             real_t p_fraction, Method p_method);
    static Method find_method(const Basis& p_a, const Basis& p_b);

    static void interpolate_basis_linear(const Basis& p_prev, const Basis& p_curr, Basis& r_result,
                                         real_t p_fraction);
    static void interpolate_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis& r_result,
                                               real_t p_fraction);

    // A cheap hint that two transforms differ; equal sums prove nothing.
    static real_t checksum_transform(const Transform& p_transform);

    static Method _test_basis(Basis p_basis, bool p_force_scaled, Quat& r_quat);
    static bool _basis_is_orthogonal(const Basis& p_basis, real_t p_epsilon = 0.01f);
    static bool _basis_is_orthogonal_any_scale(const Basis& p_basis);
    static Vector3 _basis_orthonormalize(Basis& r_basis);
    static real_t _vec3_normalize(Vector3& p_vec);
    static Quat _basis_to_quat_unchecked(const Basis& p_basis);
    static Quat _quat_slerp_unchecked(const Quat& p_from, const Quat& p_to, real_t p_fraction);
    static Basis _basis_slerp_unchecked(Basis p_from, Basis p_to, real_t p_fraction);
};
