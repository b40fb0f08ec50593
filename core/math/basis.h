#pragma once

#include "core/math/quat.h"
#include "core/math/vector3.h"

class String;

// A 3x3 matrix of 32-bit floats stored as three rows. Its axes are its
// columns; A * B applies B first. "Global" changes multiply on the left
// (in the parent space), "local" ones on the right (in the basis's axes).
class Basis {
public:
    Vector3 elements[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};

    constexpr Basis() = default;
    constexpr Basis(real_t xx, real_t xy, real_t xz, real_t yx, real_t yy, real_t yz, real_t zx, real_t zy,
                    real_t zz)
        : elements{Vector3(xx, xy, xz), Vector3(yx, yy, yz), Vector3(zx, zy, zz)} {}
    // From three axes (columns).
    Basis(const Vector3& p_x, const Vector3& p_y, const Vector3& p_z) { set(p_x, p_y, p_z); }
    Basis(const Vector3& p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
    Basis(const Vector3& p_axis, real_t p_angle, const Vector3& p_scale) {
        set_axis_angle_scale(p_axis, p_angle, p_scale);
    }
    explicit Basis(const Quat& p_quat) { set_quat(p_quat); }
    Basis(const Quat& p_quat, const Vector3& p_scale) { set_quat_scale(p_quat, p_scale); }
    // Rotation from Euler angles in the default order (Y, X, Z).
    explicit Basis(const Vector3& p_euler) { set_euler_yxz(p_euler); }
    Basis(const Vector3& p_euler, const Vector3& p_scale) { set_euler_scale(p_euler, p_scale); }

    Vector3& operator[](int p_row) { return elements[p_row]; }
    const Vector3& operator[](int p_row) const { return elements[p_row]; }

    void set(real_t xx, real_t xy, real_t xz, real_t yx, real_t yy, real_t yz, real_t zx, real_t zy,
             real_t zz) {
        elements[0] = Vector3(xx, xy, xz);
        elements[1] = Vector3(yx, yy, yz);
        elements[2] = Vector3(zx, zy, zz);
    }
    void set(const Vector3& p_x, const Vector3& p_y, const Vector3& p_z) {
        set_axis(0, p_x);
        set_axis(1, p_y);
        set_axis(2, p_z);
    }
    Vector3 get_axis(int p_axis) const {
        return Vector3(elements[0][p_axis], elements[1][p_axis], elements[2][p_axis]);
    }
    void set_axis(int p_axis, const Vector3& p_value) {
        elements[0][p_axis] = p_value.x;
        elements[1][p_axis] = p_value.y;
        elements[2][p_axis] = p_value.z;
    }

    real_t determinant() const;

    void set_diagonal(const Vector3& p_diag);
    void set_axis_angle(const Vector3& p_axis, real_t p_phi);
    void set_quat(const Quat& p_quat);
    void set_euler_xyz(const Vector3& p_euler);
    void set_euler_xzy(const Vector3& p_euler);
    void set_euler_yzx(const Vector3& p_euler);
    void set_euler_yxz(const Vector3& p_euler);
    void set_euler_zxy(const Vector3& p_euler);
    void set_euler_zyx(const Vector3& p_euler);
    void set_euler(const Vector3& p_euler) { set_euler_yxz(p_euler); }
    void set_axis_angle_scale(const Vector3& p_axis, real_t p_phi, const Vector3& p_scale);
    void set_euler_scale(const Vector3& p_euler, const Vector3& p_scale);
    void set_quat_scale(const Quat& p_quat, const Vector3& p_scale);
    void from_z(const Vector3& p_z);
    void set_orthogonal_index(int p_index);
    int get_orthogonal_index() const;

    void invert();
    Basis inverse() const;
    void transpose();
    Basis transposed() const;
    void orthonormalize();
    Basis orthonormalized() const;
    // Jacobi rotations for a symmetric basis; returns the accumulated rotation.
    Basis diagonalize();

    void scale(const Vector3& p_scale);
    Basis scaled(const Vector3& p_scale) const;
    void scale_local(const Vector3& p_scale);
    Basis scaled_local(const Vector3& p_scale) const;
    Vector3 get_scale_abs() const;
    Vector3 get_scale() const;
    Vector3 get_scale_local() const;
    Vector3 rotref_posscale_decomposition(Basis& r_rotref) const;

    void rotate(const Vector3& p_axis, real_t p_phi);
    Basis rotated(const Vector3& p_axis, real_t p_phi) const;
    void rotate_local(const Vector3& p_axis, real_t p_phi);
    Basis rotated_local(const Vector3& p_axis, real_t p_phi) const;
    void rotate(const Vector3& p_euler);
    Basis rotated(const Vector3& p_euler) const;
    void rotate(const Quat& p_quat);
    Basis rotated(const Quat& p_quat) const;

    Vector3 get_euler_xyz() const;
    Vector3 get_euler_xzy() const;
    Vector3 get_euler_yzx() const;
    Vector3 get_euler_yxz() const;
    Vector3 get_euler_zxy() const;
    Vector3 get_euler_zyx() const;
    Vector3 get_euler() const { return get_euler_yxz(); }
    Vector3 get_rotation_euler() const;
    Vector3 get_rotation() const { return get_rotation_euler(); }

    Quat get_quat() const;
    Quat get_rotation_quat() const;
    void get_axis_angle(Vector3& r_axis, real_t& r_angle) const;
    void get_rotation_axis_angle(Vector3& r_axis, real_t& r_angle) const;
    void get_rotation_axis_angle_local(Vector3& r_axis, real_t& r_angle) const;

    bool is_orthogonal() const;
    bool is_rotation() const;
    bool is_diagonal() const;
    bool is_symmetric() const;
    bool is_equal_approx(const Basis& p_b) const;
    bool is_equal_approx_ratio(const Basis& p_a, const Basis& p_b, real_t p_epsilon = UNIT_TOLERANCE) const;

    Basis slerp(const Basis& p_target, real_t p_weight) const;

    // Row i times a vector, and the transposed forms (column i times it).
    real_t tdotx(const Vector3& p_v) const {
        return elements[0][0] * p_v[0] + elements[1][0] * p_v[1] + elements[2][0] * p_v[2];
    }
    real_t tdoty(const Vector3& p_v) const {
        return elements[0][1] * p_v[0] + elements[1][1] * p_v[1] + elements[2][1] * p_v[2];
    }
    real_t tdotz(const Vector3& p_v) const {
        return elements[0][2] * p_v[0] + elements[1][2] * p_v[1] + elements[2][2] * p_v[2];
    }
    Vector3 xform(const Vector3& p_v) const {
        return Vector3(elements[0].dot(p_v), elements[1].dot(p_v), elements[2].dot(p_v));
    }
    Vector3 xform_inv(const Vector3& p_v) const { return Vector3(tdotx(p_v), tdoty(p_v), tdotz(p_v)); }

    void operator*=(const Basis& p_b);
    Basis operator*(const Basis& p_b) const;
    Basis operator+(const Basis& p_b) const;
    Basis operator-(const Basis& p_b) const;
    Basis operator*(real_t p_s) const;

    bool operator==(const Basis& p_b) const;
    bool operator!=(const Basis& p_b) const;

    explicit operator Quat() const { return get_quat(); }
    operator String() const;
};
