#include "core/math/quat.h"

#include "core/math/basis.h"
#include "core/ustring.h"

namespace {

constexpr real_t SLERPNI_PARALLEL = 0.9999f;

} // namespace

Quat::Quat(const Basis& p_basis) {
    *this = p_basis.get_quat();
}

void Quat::set_axis_angle(const Vector3& p_axis, real_t p_angle) {
    real_t d = p_axis.length();
    if (d == 0) {
        set(0, 0, 0, 0);
        return;
    }
    real_t sin_angle, cos_angle;
    Math::sincos(p_angle * 0.5f, &sin_angle, &cos_angle);
    // Dividing by the length makes a non-unit axis act as its direction.
    real_t s = sin_angle / d;
    set(p_axis.x * s, p_axis.y * s, p_axis.z * s, cos_angle);
}

void Quat::set_euler_xyz(const Vector3& p_euler) {
    real_t s1, c1, s2, c2, s3, c3;
    Math::sincos(p_euler.x * 0.5f, &s1, &c1);
    Math::sincos(p_euler.y * 0.5f, &s2, &c2);
    Math::sincos(p_euler.z * 0.5f, &s3, &c3);
    set(s1 * c2 * c3 + s2 * s3 * c1, -s1 * s3 * c2 + s2 * c1 * c3, s1 * s2 * c3 + s3 * c1 * c2,
        -s1 * s2 * s3 + c1 * c2 * c3);
}

void Quat::set_euler_yxz(const Vector3& p_euler) {
    real_t s1, c1, s2, c2, s3, c3;
    Math::sincos(p_euler.y * 0.5f, &s1, &c1);
    Math::sincos(p_euler.x * 0.5f, &s2, &c2);
    Math::sincos(p_euler.z * 0.5f, &s3, &c3);
    set(s1 * c2 * s3 + c1 * s2 * c3, s1 * c2 * c3 - c1 * s2 * s3, -s1 * s2 * c3 + c1 * c2 * s3,
        s1 * s2 * s3 + c1 * c2 * c3);
}

Vector3 Quat::get_euler_xyz() const {
    return Basis(*this).get_euler_xyz();
}

Vector3 Quat::get_euler_yxz() const {
    return Basis(*this).get_euler_yxz();
}

void Quat::operator*=(const Quat& p_q) {
    set(w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y, w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
        w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x, w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
}

Quat Quat::operator*(const Quat& p_q) const {
    Quat r = *this;
    r *= p_q;
    return r;
}

real_t Quat::length() const {
    return Math::sqrt(length_squared());
}

void Quat::normalize() {
    *this /= length();
}

Quat Quat::normalized() const {
    return *this / length();
}

bool Quat::is_normalized() const {
    return Math::is_equal_approx(length_squared(), 1.0f, UNIT_TOLERANCE);
}

bool Quat::is_equal_approx(const Quat& p_q) const {
    return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) &&
           Math::is_equal_approx(z, p_q.z) && Math::is_equal_approx(w, p_q.w);
}

real_t Quat::angle_to(const Quat& p_to) const {
    real_t d = dot(p_to);
    real_t v = d * d + d * d - 1;
    if (v < -1) v = -1;
    if (v > 1) v = 1;
    return Math::acos(v);
}

Quat Quat::slerp(const Quat& p_to, real_t p_weight) const {
    real_t cosom = dot(p_to);
    Quat to1 = p_to;
    if (cosom < 0) {
        // q and -q are the same rotation: take the shorter arc.
        cosom = -cosom;
        to1 = -p_to;
    }
    real_t scale0, scale1;
    if (1.0f - cosom > APPROX_TOLERANCE) {
        real_t omega = Math::acos(cosom);
        real_t sinom = Math::sin(omega);
        scale0 = Math::sin((1.0f - p_weight) * omega) / sinom;
        scale1 = Math::sin(p_weight * omega) / sinom;
    } else {
        // Nearly equal: the sines would lose all precision.
        scale0 = 1.0f - p_weight;
        scale1 = p_weight;
    }
    return Quat(scale0 * x + scale1 * to1.x, scale0 * y + scale1 * to1.y, scale0 * z + scale1 * to1.z,
                scale0 * w + scale1 * to1.w);
}

Quat Quat::slerpni(const Quat& p_to, real_t p_weight) const {
    real_t d = dot(p_to);
    if (Math::abs(d) > SLERPNI_PARALLEL) return *this;
    real_t theta = Math::acos(d);
    real_t k = 1.0f / Math::sin(theta);
    real_t new_factor = Math::sin(p_weight * theta) * k;
    real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * k;
    return Quat(inv_factor * x + new_factor * p_to.x, inv_factor * y + new_factor * p_to.y,
                inv_factor * z + new_factor * p_to.z, inv_factor * w + new_factor * p_to.w);
}

Quat Quat::cubic_slerp(const Quat& p_b, const Quat& p_pre_a, const Quat& p_post_b, real_t p_weight) const {
    real_t t = p_weight;
    real_t t2 = t * (1.0f - t) + t * (1.0f - t);
    Quat sp = slerp(p_b, t);
    Quat sq = p_pre_a.slerpni(p_post_b, t);
    return sp.slerpni(sq, t2);
}

Quat::operator String() const {
    return String::num(x) + ", " + String::num(y) + ", " + String::num(z) + ", " + String::num(w);
}
