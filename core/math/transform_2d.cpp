#include "core/math/transform_2d.h"

#include "core/ustring.h"

#include <utility>

namespace {

// Above this the two directions are blended linearly: the spherical form
// divides by a vanishing sine.
constexpr real_t NEAR_PARALLEL = 0.9995f;

} // namespace

Transform2D::Transform2D(real_t p_rot, const Vector2& p_origin) {
    real_t cr = Math::cos(p_rot);
    real_t sr = Math::sin(p_rot);
    elements[0] = Vector2(cr, sr);
    elements[1] = Vector2(-sr, cr);
    elements[2] = p_origin;
}

void Transform2D::invert() {
    std::swap(elements[0][1], elements[1][0]);
    elements[2] = basis_xform(-elements[2]);
}

Transform2D Transform2D::inverse() const {
    Transform2D t = *this;
    t.invert();
    return t;
}

void Transform2D::affine_invert() {
    real_t det = basis_determinant();
    real_t idet = 1.0f / det;
    std::swap(elements[0][0], elements[1][1]);
    elements[0] *= Vector2(idet, -idet);
    elements[1] *= Vector2(-idet, idet);
    elements[2] = basis_xform(-elements[2]);
}

Transform2D Transform2D::affine_inverse() const {
    Transform2D t = *this;
    t.affine_invert();
    return t;
}

void Transform2D::rotate(real_t p_phi) {
    *this = Transform2D(p_phi, Vector2()) * *this;
}

Transform2D Transform2D::rotated(real_t p_phi) const {
    Transform2D t = *this;
    t.rotate(p_phi);
    return t;
}

real_t Transform2D::get_rotation() const {
    return Math::atan2(elements[0].y, elements[0].x);
}

void Transform2D::set_rotation(real_t p_rot) {
    // The y scale carries the determinant's sign, so a mirrored transform
    // stays mirrored.
    Size2 s = get_scale();
    real_t cr = Math::cos(p_rot);
    real_t sr = Math::sin(p_rot);
    elements[0] = Vector2(cr, sr);
    elements[1] = Vector2(-sr, cr);
    set_scale(s);
}

Size2 Transform2D::get_scale() const {
    real_t sign = basis_determinant() < 0 ? -1.0f : 1.0f;
    return Size2(elements[0].length(), sign * elements[1].length());
}

void Transform2D::set_scale(const Size2& p_scale) {
    elements[0].normalize();
    elements[1].normalize();
    elements[0] *= p_scale.x;
    elements[1] *= p_scale.y;
}

void Transform2D::scale_basis(const Size2& p_scale) {
    elements[0][0] *= p_scale.x;
    elements[0][1] *= p_scale.y;
    elements[1][0] *= p_scale.x;
    elements[1][1] *= p_scale.y;
}

void Transform2D::scale(const Size2& p_scale) {
    scale_basis(p_scale);
    elements[2] *= p_scale;
}

Transform2D Transform2D::scaled(const Size2& p_scale) const {
    Transform2D t = *this;
    t.scale(p_scale);
    return t;
}

Transform2D Transform2D::basis_scaled(const Size2& p_scale) const {
    Transform2D t = *this;
    t.scale_basis(p_scale);
    return t;
}

void Transform2D::translate(real_t p_tx, real_t p_ty) {
    translate(Vector2(p_tx, p_ty));
}

void Transform2D::translate(const Vector2& p_offset) {
    // The offset is in the transform's own axes.
    elements[2] += basis_xform(p_offset);
}

Transform2D Transform2D::translated(const Vector2& p_offset) const {
    Transform2D t = *this;
    t.translate(p_offset);
    return t;
}

Transform2D Transform2D::untranslated() const {
    Transform2D t = *this;
    t.elements[2] = Vector2();
    return t;
}

void Transform2D::orthonormalize() {
    Vector2 x = elements[0];
    Vector2 y = elements[1];
    x.normalize();
    y = y - x * x.dot(y);
    y.normalize();
    elements[0] = x;
    elements[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
    Transform2D t = *this;
    t.orthonormalize();
    return t;
}

real_t Transform2D::basis_determinant() const {
    return elements[0].x * elements[1].y - elements[0].y * elements[1].x;
}

bool Transform2D::is_equal_approx(const Transform2D& p_t) const {
    return elements[0].is_equal_approx(p_t.elements[0]) && elements[1].is_equal_approx(p_t.elements[1]) &&
           elements[2].is_equal_approx(p_t.elements[2]);
}

bool Transform2D::operator==(const Transform2D& p_t) const {
    return elements[0] == p_t.elements[0] && elements[1] == p_t.elements[1] && elements[2] == p_t.elements[2];
}

bool Transform2D::operator!=(const Transform2D& p_t) const {
    return !(*this == p_t);
}

void Transform2D::operator*=(const Transform2D& p_t) {
    elements[2] = xform(p_t.elements[2]);
    Vector2 x = basis_xform(p_t.elements[0]);
    Vector2 y = basis_xform(p_t.elements[1]);
    elements[0] = x;
    elements[1] = y;
}

Transform2D Transform2D::operator*(const Transform2D& p_t) const {
    Transform2D t = *this;
    t *= p_t;
    return t;
}

Transform2D Transform2D::interpolate_with(const Transform2D& p_t, real_t p_weight) const {
    Vector2 p1 = get_origin();
    Vector2 p2 = p_t.get_origin();
    real_t r1 = get_rotation();
    real_t r2 = p_t.get_rotation();
    Size2 s1 = get_scale();
    Size2 s2 = p_t.get_scale();

    Vector2 d1(Math::cos(r1), Math::sin(r1));
    Vector2 d2(Math::cos(r2), Math::sin(r2));
    real_t dot = d1.dot(d2);
    if (dot < -1.0f) dot = -1.0f;
    Vector2 v;
    if (dot > NEAR_PARALLEL) {
        v = d1.linear_interpolate(d2, p_weight).normalized();
    } else {
        // Exactly opposite directions leave d3 zero: the rotation holds, then
        // flips past the middle.
        real_t angle = Math::acos(dot) * p_weight;
        Vector2 d3 = (d2 - d1 * dot).normalized();
        v = d1 * Math::cos(angle) + d3 * Math::sin(angle);
    }
    // The scale is applied to the axes, as get_scale() reads it: scaling the
    // rows instead would miss both ends for a non-uniform scale and turn a
    // mirrored transform's rotation backwards.
    Transform2D res(Math::atan2(v.y, v.x), p1.linear_interpolate(p2, p_weight));
    Size2 s = s1.linear_interpolate(s2, p_weight);
    res.elements[0] *= s.x;
    res.elements[1] *= s.y;
    return res;
}

Transform2D::operator String() const {
    return String(elements[0]) + ", " + String(elements[1]) + ", " + String(elements[2]);
}
