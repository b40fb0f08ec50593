#pragma once

#include "core/math/vector2.h"

class String;

// A 2D affine transform: two axis columns and an origin. A point p maps to
// x axis * p.x + y axis * p.y + origin. The basis may hold scale, skew or a
// reflection; the operations that need an orthonormal one say so.
struct Transform2D {
    Vector2 elements[3] = {Vector2(1, 0), Vector2(0, 1), Vector2()};

    constexpr Transform2D() = default;
    constexpr Transform2D(real_t xx, real_t xy, real_t yx, real_t yy, real_t ox, real_t oy)
        : elements{Vector2(xx, xy), Vector2(yx, yy), Vector2(ox, oy)} {}
    constexpr Transform2D(const Vector2& p_x, const Vector2& p_y, const Vector2& p_origin)
        : elements{p_x, p_y, p_origin} {}
    // A rotation by p_rot placed at p_origin.
    Transform2D(real_t p_rot, const Vector2& p_origin);

    Vector2& operator[](int p_idx) { return elements[p_idx]; }
    const Vector2& operator[](int p_idx) const { return elements[p_idx]; }

    const Vector2& get_axis(int p_axis) const { return elements[p_axis]; }
    void set_axis(int p_axis, const Vector2& p_value) { elements[p_axis] = p_value; }
    const Vector2& get_origin() const { return elements[2]; }
    void set_origin(const Vector2& p_origin) { elements[2] = p_origin; }

    real_t tdotx(const Vector2& p_v) const { return elements[0][0] * p_v.x + elements[1][0] * p_v.y; }
    real_t tdoty(const Vector2& p_v) const { return elements[0][1] * p_v.x + elements[1][1] * p_v.y; }
    Vector2 basis_xform(const Vector2& p_v) const { return Vector2(tdotx(p_v), tdoty(p_v)); }
    Vector2 basis_xform_inv(const Vector2& p_v) const {
        return Vector2(elements[0].dot(p_v), elements[1].dot(p_v));
    }
    Vector2 xform(const Vector2& p_v) const { return Vector2(tdotx(p_v), tdoty(p_v)) + elements[2]; }
    Vector2 xform_inv(const Vector2& p_v) const {
        Vector2 v = p_v - elements[2];
        return Vector2(elements[0].dot(v), elements[1].dot(v));
    }

    // The transpose inverse: correct for an orthonormal basis only.
    void invert();
    Transform2D inverse() const;
    // Any non-singular transform; a singular one gives non-finite values.
    void affine_invert();
    Transform2D affine_inverse() const;

    void rotate(real_t p_phi);
    Transform2D rotated(real_t p_phi) const;
    real_t get_rotation() const;
    void set_rotation(real_t p_rot);
    Size2 get_scale() const;
    void set_scale(const Size2& p_scale);
    void scale_basis(const Size2& p_scale);
    void scale(const Size2& p_scale);
    Transform2D scaled(const Size2& p_scale) const;
    Transform2D basis_scaled(const Size2& p_scale) const;
    void translate(real_t p_tx, real_t p_ty);
    void translate(const Vector2& p_offset);
    Transform2D translated(const Vector2& p_offset) const;
    Transform2D untranslated() const;
    void orthonormalize();
    Transform2D orthonormalized() const;
    real_t basis_determinant() const;

    bool is_equal_approx(const Transform2D& p_t) const;
    bool operator==(const Transform2D& p_t) const;
    bool operator!=(const Transform2D& p_t) const;

    // this * t applies t first.
    void operator*=(const Transform2D& p_t);
    Transform2D operator*(const Transform2D& p_t) const;

    // Rotation takes the shorter way round; scale and origin are linear.
    Transform2D interpolate_with(const Transform2D& p_t, real_t p_weight) const;

    operator String() const;
};
