#pragma once

#include "core/math/basis.h"
#include "core/math/vector3.h"

class String;

// A 3D affine transform: a basis for rotation, scale and shear, then an
// origin. A * B applies B first.
class Transform {
public:
    Basis basis;
    Vector3 origin;

    constexpr Transform() = default;
    constexpr Transform(const Basis& p_basis, const Vector3& p_origin = Vector3())
        : basis(p_basis), origin(p_origin) {}
    // The basis rows, then the origin.
    constexpr Transform(real_t xx, real_t xy, real_t xz, real_t yx, real_t yy, real_t yz, real_t zx,
                        real_t zy, real_t zz, real_t ox, real_t oy, real_t oz)
        : basis(xx, xy, xz, yx, yy, yz, zx, zy, zz), origin(ox, oy, oz) {}

    Vector3 xform(const Vector3& p_v) const {
        return Vector3(basis[0].dot(p_v) + origin.x, basis[1].dot(p_v) + origin.y,
                       basis[2].dot(p_v) + origin.z);
    }
    // The inverse mapping for an orthonormal basis.
    Vector3 xform_inv(const Vector3& p_v) const {
        Vector3 v = p_v - origin;
        return Vector3(basis.elements[0][0] * v.x + basis.elements[1][0] * v.y + basis.elements[2][0] * v.z,
                       basis.elements[0][1] * v.x + basis.elements[1][1] * v.y + basis.elements[2][1] * v.z,
                       basis.elements[0][2] * v.x + basis.elements[1][2] * v.y + basis.elements[2][2] * v.z);
    }

    // Correct only for a pure rotation; a scaled basis gives a wrong result.
    void invert();
    Transform inverse() const;
    // Any invertible transform; a singular basis gives non-finite values.
    void affine_invert();
    Transform affine_inverse() const;

    void rotate(const Vector3& p_axis, real_t p_phi);
    Transform rotated(const Vector3& p_axis, real_t p_phi) const;
    void rotate_basis(const Vector3& p_axis, real_t p_phi);
    void scale(const Vector3& p_scale);
    Transform scaled(const Vector3& p_scale) const;
    void scale_basis(const Vector3& p_scale);
    // The offset is measured along the transform's own (scaled) axes.
    void translate(real_t p_tx, real_t p_ty, real_t p_tz);
    void translate(const Vector3& p_offset);
    Transform translated(const Vector3& p_offset) const;
    void orthonormalize();
    Transform orthonormalized() const;

    // -z looks from eye toward target; y lies in the plane of up and z.
    void set_look_at(const Vector3& p_eye, const Vector3& p_target, const Vector3& p_up);
    Transform looking_at(const Vector3& p_target, const Vector3& p_up) const;
    // Scale, rotation and position separately: shear is lost.
    Transform interpolate_with(const Transform& p_to, real_t p_weight) const;

    void operator*=(const Transform& p_t);
    Transform operator*(const Transform& p_t) const;

    bool is_equal_approx(const Transform& p_t) const;
    bool operator==(const Transform& p_t) const;
    bool operator!=(const Transform& p_t) const;

    operator String() const;
};
