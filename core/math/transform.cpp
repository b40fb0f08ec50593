#include "core/math/transform.h"

#include "core/ustring.h"

void Transform::invert() {
    basis.transpose();
    origin = basis.xform(-origin);
}

Transform Transform::inverse() const {
    Transform t = *this;
    t.invert();
    return t;
}

void Transform::affine_invert() {
    basis.invert();
    origin = basis.xform(-origin);
}

Transform Transform::affine_inverse() const {
    Transform t = *this;
    t.affine_invert();
    return t;
}

void Transform::rotate(const Vector3& p_axis, real_t p_phi) {
    *this = rotated(p_axis, p_phi);
}

Transform Transform::rotated(const Vector3& p_axis, real_t p_phi) const {
    // The origin turns about the parent's origin too.
    return Transform(Basis(p_axis, p_phi), Vector3()) * *this;
}

void Transform::rotate_basis(const Vector3& p_axis, real_t p_phi) {
    basis.rotate(p_axis, p_phi);
}

void Transform::scale(const Vector3& p_scale) {
    basis.scale(p_scale);
    origin *= p_scale;
}

Transform Transform::scaled(const Vector3& p_scale) const {
    Transform t = *this;
    t.scale(p_scale);
    return t;
}

void Transform::scale_basis(const Vector3& p_scale) {
    basis.scale(p_scale);
}

void Transform::translate(real_t p_tx, real_t p_ty, real_t p_tz) {
    translate(Vector3(p_tx, p_ty, p_tz));
}

void Transform::translate(const Vector3& p_offset) {
    for (int i = 0; i < 3; i++) origin[i] += basis[i].dot(p_offset);
}

Transform Transform::translated(const Vector3& p_offset) const {
    Transform t = *this;
    t.translate(p_offset);
    return t;
}

void Transform::orthonormalize() {
    basis.orthonormalize();
}

Transform Transform::orthonormalized() const {
    Transform t = *this;
    t.orthonormalize();
    return t;
}

void Transform::set_look_at(const Vector3& p_eye, const Vector3& p_target, const Vector3& p_up) {
    // Degenerate input (eye at target, up along the view) gives zero axes.
    Vector3 z = p_eye - p_target;
    z.normalize();
    Vector3 x = p_up.cross(z);
    Vector3 y = z.cross(x);
    x.normalize();
    y.normalize();
    basis.set(x, y, z);
    origin = p_eye;
}

Transform Transform::looking_at(const Vector3& p_target, const Vector3& p_up) const {
    Transform t = *this;
    t.set_look_at(origin, p_target, p_up);
    return t;
}

Transform Transform::interpolate_with(const Transform& p_to, real_t p_weight) const {
    Vector3 s0 = basis.get_scale();
    Quat q0 = basis.get_rotation_quat();
    Vector3 s1 = p_to.basis.get_scale();
    Quat q1 = p_to.basis.get_rotation_quat();
    Transform t;
    t.basis.set_quat_scale(q0.slerp(q1, p_weight).normalized(), s0.linear_interpolate(s1, p_weight));
    t.origin = origin.linear_interpolate(p_to.origin, p_weight);
    return t;
}

void Transform::operator*=(const Transform& p_t) {
    origin = xform(p_t.origin);
    basis *= p_t.basis;
}

Transform Transform::operator*(const Transform& p_t) const {
    Transform t = *this;
    t *= p_t;
    return t;
}

bool Transform::is_equal_approx(const Transform& p_t) const {
    return basis.is_equal_approx(p_t.basis) && origin.is_equal_approx(p_t.origin);
}

bool Transform::operator==(const Transform& p_t) const {
    return basis == p_t.basis && origin == p_t.origin;
}

bool Transform::operator!=(const Transform& p_t) const {
    return !(*this == p_t);
}

Transform::operator String() const {
    return String(basis) + " - " + String(origin);
}
