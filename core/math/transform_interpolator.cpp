#include "core/math/transform_interpolator.h"

namespace {

// The tests here are looser than Basis::is_rotation: a basis that drifts
// a little from orthonormal still slerps well.
constexpr real_t DETERMINANT_TOLERANCE = 0.01f;
constexpr real_t ORTHOGONAL_TOLERANCE = 0.01f;
constexpr real_t AXIS_UNIT_TOLERANCE = 0.001f;
constexpr real_t CROSS_MIN_LENGTH = 0.001f;
constexpr real_t ALIGNED = 0.9995f;
// A lerped row shorter than this is collapsed: its diagonal element is
// forced so the rows never fall onto one direction.
constexpr real_t COLLAPSE_VALUE = 0.0001f;
constexpr real_t COLLAPSE_BOUND = COLLAPSE_VALUE * COLLAPSE_VALUE;

} // namespace

void TransformInterpolator::interpolate_transform(const Transform& p_prev, const Transform& p_curr,
                                                  Transform& r_result, real_t p_fraction) {
    r_result.origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
    interpolate_basis(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
}

void TransformInterpolator::interpolate_transform_via_method(const Transform& p_prev, const Transform& p_curr,
                                                             Transform& r_result, real_t p_fraction,
                                                             Method p_method) {
    r_result.origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
    interpolate_basis_via_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
}

void TransformInterpolator::interpolate_basis(const Basis& p_prev, const Basis& p_curr, Basis& r_result,
                                              real_t p_fraction) {
    interpolate_basis_via_method(p_prev, p_curr, r_result, p_fraction, find_method(p_prev, p_curr));
}

void TransformInterpolator::interpolate_basis_via_method(const Basis& p_prev, const Basis& p_curr,
                                                         Basis& r_result, real_t p_fraction,
                                                         Method p_method) {
    switch (p_method) {
    case METHOD_SLERP:
        r_result = _basis_slerp_unchecked(p_prev, p_curr, p_fraction);
        break;
    case METHOD_SCALED_SLERP:
        interpolate_basis_scaled_slerp(p_prev, p_curr, r_result, p_fraction);
        break;
    default:
        interpolate_basis_linear(p_prev, p_curr, r_result, p_fraction);
        break;
    }
}

void TransformInterpolator::interpolate_basis_linear(const Basis& p_prev, const Basis& p_curr,
                                                     Basis& r_result, real_t p_fraction) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r_result[i][j] = p_prev[i][j] + (p_curr[i][j] - p_prev[i][j]) * p_fraction;
        }
    }
    for (int n = 0; n < 3; n++) {
        if (r_result[n].length_squared() < COLLAPSE_BOUND) r_result[n][n] = COLLAPSE_VALUE;
    }
}

void TransformInterpolator::interpolate_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis& r_result,
                                                           real_t p_fraction) {
    Vector3 lengths_prev = _basis_orthonormalize(p_prev);
    Vector3 lengths_curr = _basis_orthonormalize(p_curr);
    Basis rot = _basis_slerp_unchecked(p_prev, p_curr, p_fraction);
    Vector3 lengths = lengths_prev + (lengths_curr - lengths_prev) * p_fraction;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) r_result[i][j] = rot[i][j] * lengths[j];
    }
}

real_t TransformInterpolator::checksum_transform(const Transform& p_transform) {
    const Vector3& o = p_transform.origin;
    const Basis& b = p_transform.basis;
    real_t sum = ((o.x + o.y) + o.z) - ((b[0][0] + b[0][1]) + b[0][2]);
    sum = sum + ((b[1][0] + b[1][1]) + b[1][2]);
    sum = sum - ((b[2][0] + b[2][1]) + b[2][2]);
    return sum;
}

real_t TransformInterpolator::_vec3_normalize(Vector3& p_vec) {
    real_t lengthsq = p_vec.length_squared();
    if (lengthsq == 0) {
        p_vec = Vector3();
        return 0;
    }
    real_t length = Math::sqrt(lengthsq);
    p_vec /= length;
    return length;
}

Vector3 TransformInterpolator::_basis_orthonormalize(Basis& r_basis) {
    Vector3 x = r_basis.get_axis(0);
    Vector3 y = r_basis.get_axis(1);
    Vector3 z = r_basis.get_axis(2);
    Vector3 lengths;
    lengths.x = _vec3_normalize(x);
    y = y - x * x.dot(y);
    lengths.y = _vec3_normalize(y);
    z = z - x * x.dot(z) - y * y.dot(z);
    lengths.z = _vec3_normalize(z);
    r_basis.set_axis(0, x);
    r_basis.set_axis(1, y);
    r_basis.set_axis(2, z);
    return lengths;
}

Quat TransformInterpolator::_basis_to_quat_unchecked(const Basis& p_basis) {
    return p_basis.get_quat();
}

Quat TransformInterpolator::_quat_slerp_unchecked(const Quat& p_from, const Quat& p_to, real_t p_fraction) {
    return p_from.slerp(p_to, p_fraction);
}

Basis TransformInterpolator::_basis_slerp_unchecked(Basis p_from, Basis p_to, real_t p_fraction) {
    Quat q =
        _quat_slerp_unchecked(_basis_to_quat_unchecked(p_from), _basis_to_quat_unchecked(p_to), p_fraction);
    // set_quat divides by the squared length: the result is a pure rotation.
    Basis result;
    result.set_quat(q);
    return result;
}

bool TransformInterpolator::_basis_is_orthogonal(const Basis& p_basis, real_t p_epsilon) {
    Basis identity;
    Basis m = p_basis * p_basis.transposed();
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (!Math::is_equal_approx(m[i][j], identity[i][j], p_epsilon)) return false;
        }
    }
    return true;
}

bool TransformInterpolator::_basis_is_orthogonal_any_scale(const Basis& p_basis) {
    Vector3 cross = p_basis.get_axis(0).cross(p_basis.get_axis(1));
    real_t l = _vec3_normalize(cross);
    if (l < CROSS_MIN_LENGTH) return false;
    if (cross.dot(p_basis.get_axis(2)) < ALIGNED) return false;
    cross = p_basis.get_axis(1).cross(p_basis.get_axis(2));
    l = _vec3_normalize(cross);
    if (l < CROSS_MIN_LENGTH) return false;
    return cross.dot(p_basis.get_axis(0)) >= ALIGNED;
}

TransformInterpolator::Method TransformInterpolator::_test_basis(Basis p_basis, bool p_force_scaled,
                                                                 Quat& r_quat) {
    Vector3 al(p_basis.get_axis(0).length_squared(), p_basis.get_axis(1).length_squared(),
               p_basis.get_axis(2).length_squared());
    Method method = METHOD_SLERP;
    if (p_force_scaled || !Math::is_equal_approx(al.x, 1.0f, AXIS_UNIT_TOLERANCE) ||
        !Math::is_equal_approx(al.y, 1.0f, AXIS_UNIT_TOLERANCE) ||
        !Math::is_equal_approx(al.z, 1.0f, AXIS_UNIT_TOLERANCE)) {
        // Too small an axis to normalise reliably.
        if (al.x < APPROX_TOLERANCE || al.y < APPROX_TOLERANCE || al.z < APPROX_TOLERANCE) return METHOD_LERP;
        for (int i = 0; i < 3; i++) p_basis.set_axis(i, p_basis.get_axis(i) / Math::sqrt(al[i]));
        method = METHOD_SCALED_SLERP;
    }
    // A mirrored or sheared basis is not a rotation.
    if (!Math::is_equal_approx(p_basis.determinant(), 1.0f, DETERMINANT_TOLERANCE)) return METHOD_LERP;
    if (!_basis_is_orthogonal(p_basis, ORTHOGONAL_TOLERANCE)) return METHOD_LERP;
    r_quat = _basis_to_quat_unchecked(p_basis);
    if (!r_quat.is_normalized()) return METHOD_LERP;
    return method;
}

TransformInterpolator::Method TransformInterpolator::find_method(const Basis& p_a, const Basis& p_b) {
    Quat q0, q1;
    Method method = _test_basis(p_a, false, q0);
    if (method == METHOD_LERP) return method;
    // Either basis needing normalisation makes the pair a scaled slerp.
    bool needed_scaling = method == METHOD_SCALED_SLERP;
    method = _test_basis(p_b, needed_scaling, q1);
    if (method == METHOD_LERP) return method;
    // So close that slerp would fall back to linear weights anyway.
    real_t c = Math::abs(q0.dot(q1));
    if (1.0f - c <= APPROX_TOLERANCE) return METHOD_LERP;
    return method;
}
