#include "core/math/vector3.h"

#include "core/error_macros.h"
#include "core/math/basis.h"
#include "core/ustring.h"

void Vector3::set_axis(int p_axis, real_t p_value) {
    ERR_FAIL_INDEX(p_axis, 3);
    (*this)[p_axis] = p_value;
}

real_t Vector3::get_axis(int p_axis) const {
    ERR_FAIL_INDEX_V(p_axis, 3, 0);
    return (*this)[p_axis];
}

void Vector3::snap(const Vector3& p_step) {
    x = real_t(Math::stepify(x, p_step.x));
    y = real_t(Math::stepify(y, p_step.y));
    z = real_t(Math::stepify(z, p_step.z));
}

Vector3 Vector3::snapped(const Vector3& p_step) const {
    Vector3 v = *this;
    v.snap(p_step);
    return v;
}

Vector3 Vector3::limit_length(real_t p_len) const {
    real_t l = length();
    Vector3 v = *this;
    if (l > 0 && p_len < l) {
        v /= l;
        v *= p_len;
    }
    return v;
}

void Vector3::rotate(const Vector3& p_axis, real_t p_phi) {
    *this = Basis(p_axis, p_phi).xform(*this);
}

Vector3 Vector3::rotated(const Vector3& p_axis, real_t p_phi) const {
    Vector3 v = *this;
    v.rotate(p_axis, p_phi);
    return v;
}

Basis Vector3::outer(const Vector3& p_b) const {
    return Basis(x * p_b.x, x * p_b.y, x * p_b.z, y * p_b.x, y * p_b.y, y * p_b.z, z * p_b.x, z * p_b.y,
                 z * p_b.z);
}

Basis Vector3::to_diagonal_matrix() const {
    return Basis(x, 0, 0, 0, y, 0, 0, 0, z);
}

namespace {

Vector3 catmull_rom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, real_t t) {
    real_t t2 = t * t;
    real_t t3 = t2 * t;
    return 0.5f * ((p1 * 2.0f) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

} // namespace

Vector3 Vector3::cubic_interpolate(const Vector3& p_b, const Vector3& p_pre_a, const Vector3& p_post_b,
                                   real_t p_weight) const {
    return catmull_rom(p_pre_a, *this, p_b, p_post_b, p_weight);
}

Vector3 Vector3::cubic_interpolaten(const Vector3& p_b, const Vector3& p_pre_a, const Vector3& p_post_b,
                                    real_t p_weight) const {
    Vector3 p0 = p_pre_a;
    Vector3 p3 = p_post_b;
    real_t ab = distance_to(p_b);
    real_t d0 = p_pre_a.distance_to(*this);
    real_t d3 = p_b.distance_to(p_post_b);
    if (d0 > 0) p0 = *this + (p_pre_a - *this) * (ab / d0);
    if (d3 > 0) p3 = p_b + (p_post_b - p_b) * (ab / d3);
    return catmull_rom(p0, *this, p_b, p3, p_weight);
}

Vector3 Vector3::move_toward(const Vector3& p_to, real_t p_delta) const {
    Vector3 d = p_to - *this;
    real_t l = d.length();
    if (l <= p_delta || l < APPROX_TOLERANCE) return p_to;
    return *this + d / l * p_delta;
}

bool Vector3::is_equal_approx(const Vector3& p_v) const {
    return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) &&
           Math::is_equal_approx(z, p_v.z);
}

Vector3::operator String() const {
    return rtos(x) + ", " + rtos(y) + ", " + rtos(z);
}
