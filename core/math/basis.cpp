#include "core/math/basis.h"

#include "core/error_macros.h"
#include "core/ustring.h"

#include <utility>

namespace {

constexpr real_t EULER_SINGULAR = 0.99999f; // |sine| beyond this: gimbal lock
constexpr real_t HALF_PI_F = real_t(Math_PI / 2.0);
constexpr real_t PI_F = real_t(Math_PI);
constexpr real_t SQRT12_F = real_t(Math_SQRT12);
constexpr real_t DIAGONALIZE_EPSILON = 1e-10f;
// Jacobi sweeps converge quadratically; the cap only guards against a
// non-symmetric or non-finite input that never settles.
constexpr int DIAGONALIZE_MAX_PASSES = 1024;

// The 24 rotations mapping each coordinate axis onto a signed coordinate
// axis; the index is the meaning. Grouped by the third row, each entry is
// the previous one turned by 90 degrees about z.
constexpr Basis ortho_bases[24] = {
    Basis(1, 0, 0, 0, 1, 0, 0, 0, 1),    Basis(0, -1, 0, 1, 0, 0, 0, 0, 1),
    Basis(-1, 0, 0, 0, -1, 0, 0, 0, 1),  Basis(0, 1, 0, -1, 0, 0, 0, 0, 1),
    Basis(1, 0, 0, 0, 0, -1, 0, 1, 0),   Basis(0, 0, 1, 1, 0, 0, 0, 1, 0),
    Basis(-1, 0, 0, 0, 0, 1, 0, 1, 0),   Basis(0, 0, -1, -1, 0, 0, 0, 1, 0),
    Basis(1, 0, 0, 0, -1, 0, 0, 0, -1),  Basis(0, 1, 0, 1, 0, 0, 0, 0, -1),
    Basis(-1, 0, 0, 0, 1, 0, 0, 0, -1),  Basis(0, -1, 0, -1, 0, 0, 0, 0, -1),
    Basis(1, 0, 0, 0, 0, 1, 0, -1, 0),   Basis(0, 0, -1, 1, 0, 0, 0, -1, 0),
    Basis(-1, 0, 0, 0, 0, -1, 0, -1, 0), Basis(0, 0, 1, -1, 0, 0, 0, -1, 0),
    Basis(0, 0, 1, 0, 1, 0, -1, 0, 0),   Basis(0, -1, 0, 0, 0, 1, -1, 0, 0),
    Basis(0, 0, -1, 0, -1, 0, -1, 0, 0), Basis(0, 1, 0, 0, 0, -1, -1, 0, 0),
    Basis(0, 0, 1, 0, -1, 0, 1, 0, 0),   Basis(0, 1, 0, 0, 0, 1, 1, 0, 0),
    Basis(0, 0, -1, 0, 1, 0, 1, 0, 0),   Basis(0, -1, 0, 0, 0, -1, 1, 0, 0),
};

Basis rotation_x(real_t s, real_t c) {
    return Basis(1, 0, 0, 0, c, -s, 0, s, c);
}
Basis rotation_y(real_t s, real_t c) {
    return Basis(c, 0, s, 0, 1, 0, -s, 0, c);
}
Basis rotation_z(real_t s, real_t c) {
    return Basis(c, -s, 0, s, c, 0, 0, 0, 1);
}

struct EulerFactors {
    Basis x, y, z;
};

EulerFactors euler_factors(const Vector3& p_euler) {
    real_t s, c;
    EulerFactors f;
    Math::sincos(p_euler.x, &s, &c);
    f.x = rotation_x(s, c);
    Math::sincos(p_euler.y, &s, &c);
    f.y = rotation_y(s, c);
    Math::sincos(p_euler.z, &s, &c);
    f.z = rotation_z(s, c);
    return f;
}

// Two floats equal as a ratio of their average size; differences below
// APPROX_TOLERANCE always pass.
bool ratio_equal(real_t a, real_t b, real_t epsilon) {
    real_t diff = Math::abs(a - b);
    if (diff == 0 || diff < APPROX_TOLERANCE) return true;
    real_t average = (Math::abs(a) + Math::abs(b)) * 0.5f;
    return diff / average < epsilon;
}

real_t sign_of(real_t p_det) {
    return p_det < 0 ? -1.0f : 1.0f;
}

// The rotation part: orthonormalized, with a reflection folded into the
// scale so that it matches the sign of get_scale().
Basis rotation_part(Basis m) {
    m.orthonormalize();
    if (m.determinant() < 0) m.scale(Vector3(-1, -1, -1));
    return m;
}

} // namespace

real_t Basis::determinant() const {
    return elements[0][0] * (elements[1][1] * elements[2][2] - elements[2][1] * elements[1][2]) -
           elements[1][0] * (elements[0][1] * elements[2][2] - elements[2][1] * elements[0][2]) +
           elements[2][0] * (elements[0][1] * elements[1][2] - elements[1][1] * elements[0][2]);
}

void Basis::set_diagonal(const Vector3& p_diag) {
    set(p_diag.x, 0, 0, 0, p_diag.y, 0, 0, 0, p_diag.z);
}

void Basis::set_axis_angle(const Vector3& p_axis, real_t p_phi) {
    // The axis is used as given: a non-unit axis gives a non-rotation.
    real_t x = p_axis.x, y = p_axis.y, z = p_axis.z;
    real_t s, c;
    Math::sincos(p_phi, &s, &c);
    real_t t = 1 - c;
    elements[0][0] = (1 - x * x) * c + x * x;
    elements[1][1] = (1 - y * y) * c + y * y;
    elements[2][2] = (1 - z * z) * c + z * z;
    elements[0][1] = x * y * t - z * s;
    elements[1][0] = x * y * t + z * s;
    elements[0][2] = x * z * t + y * s;
    elements[2][0] = x * z * t - y * s;
    elements[1][2] = y * z * t - x * s;
    elements[2][1] = y * z * t + x * s;
}

void Basis::set_quat(const Quat& p_q) {
    // Dividing by the squared length makes any non-zero quaternion a pure
    // rotation.
    real_t d = p_q.length_squared();
    real_t s = 2.0f / d;
    real_t xs = p_q.x * s, ys = p_q.y * s, zs = p_q.z * s;
    real_t wx = p_q.w * xs, wy = p_q.w * ys, wz = p_q.w * zs;
    real_t xx = p_q.x * xs, xy = p_q.x * ys, xz = p_q.x * zs;
    real_t yy = p_q.y * ys, yz = p_q.y * zs, zz = p_q.z * zs;
    set(1 - (yy + zz), xy - wz, xz + wy, xy + wz, 1 - (xx + zz), yz - wx, xz - wy, yz + wx, 1 - (xx + yy));
}

void Basis::set_euler_xyz(const Vector3& p_euler) {
    EulerFactors f = euler_factors(p_euler);
    *this = f.x * f.y * f.z;
}

void Basis::set_euler_xzy(const Vector3& p_euler) {
    EulerFactors f = euler_factors(p_euler);
    *this = f.x * f.z * f.y;
}

void Basis::set_euler_yzx(const Vector3& p_euler) {
    EulerFactors f = euler_factors(p_euler);
    *this = f.y * f.z * f.x;
}

void Basis::set_euler_yxz(const Vector3& p_euler) {
    EulerFactors f = euler_factors(p_euler);
    *this = f.y * f.x * f.z;
}

void Basis::set_euler_zxy(const Vector3& p_euler) {
    EulerFactors f = euler_factors(p_euler);
    *this = f.z * f.x * f.y;
}

void Basis::set_euler_zyx(const Vector3& p_euler) {
    EulerFactors f = euler_factors(p_euler);
    *this = f.z * f.y * f.x;
}

void Basis::set_axis_angle_scale(const Vector3& p_axis, real_t p_phi, const Vector3& p_scale) {
    set_diagonal(p_scale);
    rotate(p_axis, p_phi);
}

void Basis::set_euler_scale(const Vector3& p_euler, const Vector3& p_scale) {
    set_diagonal(p_scale);
    rotate(p_euler);
}

void Basis::set_quat_scale(const Quat& p_quat, const Vector3& p_scale) {
    set_diagonal(p_scale);
    rotate(p_quat);
}

void Basis::from_z(const Vector3& p_z) {
    if (Math::abs(p_z.z) > SQRT12_F) {
        // Choose the first row in the y-z plane.
        real_t a = p_z.y * p_z.y + p_z.z * p_z.z;
        real_t k = 1.0f / Math::sqrt(a);
        elements[0] = Vector3(0, -p_z.z * k, p_z.y * k);
        elements[1] = Vector3(a * k, -p_z.x * elements[0].z, p_z.x * elements[0].y);
    } else {
        // Choose the first row in the x-y plane.
        real_t a = p_z.x * p_z.x + p_z.y * p_z.y;
        real_t k = 1.0f / Math::sqrt(a);
        elements[0] = Vector3(-p_z.y * k, p_z.x * k, 0);
        elements[1] = Vector3(-p_z.z * elements[0].y, p_z.z * elements[0].x, a * k);
    }
    elements[2] = p_z;
}

void Basis::set_orthogonal_index(int p_index) {
    ERR_FAIL_INDEX(p_index, 24);
    *this = ortho_bases[p_index];
}

int Basis::get_orthogonal_index() const {
    Basis snapped = *this;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            real_t v = snapped[i][j];
            snapped[i][j] = v > 0.5f ? 1.0f : (v < -0.5f ? -1.0f : 0.0f);
        }
    }
    for (int i = 0; i < 24; i++) {
        if (ortho_bases[i] == snapped) return i;
    }
    return 0;
}

void Basis::invert() {
    auto cofac = [this](int r1, int c1, int r2, int c2) {
        return elements[r1][c1] * elements[r2][c2] - elements[r1][c2] * elements[r2][c1];
    };
    real_t co0 = cofac(1, 1, 2, 2), co1 = cofac(1, 2, 2, 0), co2 = cofac(1, 0, 2, 1);
    real_t det = elements[0][0] * co0 + elements[0][1] * co1 + elements[0][2] * co2;
    // No singular test: a zero determinant gives non-finite elements.
    real_t s = 1.0f / det;
    set(co0 * s, cofac(0, 2, 2, 1) * s, cofac(0, 1, 1, 2) * s, co1 * s, cofac(0, 0, 2, 2) * s,
        cofac(0, 2, 1, 0) * s, co2 * s, cofac(0, 1, 2, 0) * s, cofac(0, 0, 1, 1) * s);
}

Basis Basis::inverse() const {
    Basis b = *this;
    b.invert();
    return b;
}

void Basis::transpose() {
    std::swap(elements[0][1], elements[1][0]);
    std::swap(elements[0][2], elements[2][0]);
    std::swap(elements[1][2], elements[2][1]);
}

Basis Basis::transposed() const {
    Basis b = *this;
    b.transpose();
    return b;
}

void Basis::orthonormalize() {
    // Gram-Schmidt on the axes; dependent axes come out as zero vectors.
    Vector3 x = get_axis(0);
    Vector3 y = get_axis(1);
    Vector3 z = get_axis(2);
    x.normalize();
    y = y - x * x.dot(y);
    y.normalize();
    z = z - x * x.dot(z) - y * y.dot(z);
    z.normalize();
    set_axis(0, x);
    set_axis(1, y);
    set_axis(2, z);
}

Basis Basis::orthonormalized() const {
    Basis b = *this;
    b.orthonormalize();
    return b;
}

Basis Basis::diagonalize() {
    Basis acc;
    real_t off =
        elements[0][1] * elements[0][1] + elements[0][2] * elements[0][2] + elements[1][2] * elements[1][2];
    if (off <= DIAGONALIZE_EPSILON) return acc;
    for (int pass = 0; pass < DIAGONALIZE_MAX_PASSES; pass++) {
        // Pivot on the largest off-diagonal term.
        real_t a = elements[0][1] * elements[0][1];
        real_t b = elements[0][2] * elements[0][2];
        real_t c = elements[1][2] * elements[1][2];
        int i, j;
        if (a > b) {
            if (c > a)
                i = 1, j = 2;
            else
                i = 0, j = 1;
        } else {
            if (c > b)
                i = 1, j = 2;
            else
                i = 0, j = 2;
        }
        real_t cos_t, sin_t;
        if (Math::is_equal_approx(elements[j][j], elements[i][i])) {
            cos_t = sin_t = SQRT12_F; // angle pi/4
        } else {
            real_t angle = 0.5f * Math::atan(2 * elements[i][j] / (elements[j][j] - elements[i][i]));
            Math::sincos(angle, &sin_t, &cos_t);
        }
        Basis rot;
        rot.elements[i][i] = rot.elements[j][j] = cos_t;
        rot.elements[j][i] = sin_t;
        rot.elements[i][j] = -sin_t;
        off -= elements[i][j] * elements[i][j];
        *this = rot * *this * rot.transposed();
        acc = rot * acc;
        if (off <= DIAGONALIZE_EPSILON) break;
    }
    return acc;
}

void Basis::scale(const Vector3& p_scale) {
    elements[0] *= p_scale.x;
    elements[1] *= p_scale.y;
    elements[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3& p_scale) const {
    Basis b = *this;
    b.scale(p_scale);
    return b;
}

void Basis::scale_local(const Vector3& p_scale) {
    *this = scaled_local(p_scale);
}

Basis Basis::scaled_local(const Vector3& p_scale) const {
    Basis b;
    b.set_diagonal(p_scale);
    return *this * b;
}

Vector3 Basis::get_scale_abs() const {
    return Vector3(get_axis(0).length(), get_axis(1).length(), get_axis(2).length());
}

Vector3 Basis::get_scale() const {
    return get_scale_abs() * sign_of(determinant());
}

Vector3 Basis::get_scale_local() const {
    real_t sign = sign_of(determinant());
    return Vector3(elements[0].length(), elements[1].length(), elements[2].length()) * sign;
}

Vector3 Basis::rotref_posscale_decomposition(Basis& r_rotref) const {
    Vector3 scale = get_scale();
    Basis inv_scale = Basis().scaled(scale.inverse());
    r_rotref = *this * inv_scale;
    return scale.abs();
}

void Basis::rotate(const Vector3& p_axis, real_t p_phi) {
    *this = rotated(p_axis, p_phi);
}

Basis Basis::rotated(const Vector3& p_axis, real_t p_phi) const {
    return Basis(p_axis, p_phi) * *this;
}

void Basis::rotate_local(const Vector3& p_axis, real_t p_phi) {
    *this = rotated_local(p_axis, p_phi);
}

Basis Basis::rotated_local(const Vector3& p_axis, real_t p_phi) const {
    return *this * Basis(p_axis, p_phi);
}

void Basis::rotate(const Vector3& p_euler) {
    *this = rotated(p_euler);
}

Basis Basis::rotated(const Vector3& p_euler) const {
    return Basis(p_euler) * *this;
}

void Basis::rotate(const Quat& p_quat) {
    *this = rotated(p_quat);
}

Basis Basis::rotated(const Quat& p_quat) const {
    return Basis(p_quat) * *this;
}

// Euler getters: each reads the element holding +-sine of the middle angle;
// beyond +-EULER_SINGULAR the first and last angles are not separable and
// the last is set to 0. A not-a-number sine takes the upper singular branch.

Vector3 Basis::get_euler_xyz() const {
    real_t s = elements[0][2];
    if (s < EULER_SINGULAR) {
        if (s > -EULER_SINGULAR) {
            if (elements[1][0] == 0 && elements[0][1] == 0 && elements[1][2] == 0 && elements[2][1] == 0 &&
                elements[1][1] == 1) {
                // A pure rotation about y.
                return Vector3(0, Math::atan2(elements[0][2], elements[0][0]), 0);
            }
            return Vector3(Math::atan2(-elements[1][2], elements[2][2]), Math::asin(s),
                           Math::atan2(-elements[0][1], elements[0][0]));
        }
        return Vector3(Math::atan2(elements[2][1], elements[1][1]), -HALF_PI_F, 0);
    }
    return Vector3(Math::atan2(elements[2][1], elements[1][1]), HALF_PI_F, 0);
}

Vector3 Basis::get_euler_xzy() const {
    real_t s = elements[0][1];
    if (s < EULER_SINGULAR) {
        if (s > -EULER_SINGULAR) {
            return Vector3(Math::atan2(elements[2][1], elements[1][1]),
                           Math::atan2(elements[0][2], elements[0][0]), Math::asin(-s));
        }
        return Vector3(-Math::atan2(elements[1][2], elements[2][2]), 0, HALF_PI_F);
    }
    return Vector3(-Math::atan2(elements[1][2], elements[2][2]), 0, -HALF_PI_F);
}

Vector3 Basis::get_euler_yzx() const {
    real_t s = elements[1][0];
    if (s < EULER_SINGULAR) {
        if (s > -EULER_SINGULAR) {
            return Vector3(Math::atan2(-elements[1][2], elements[1][1]),
                           Math::atan2(-elements[2][0], elements[0][0]), Math::asin(s));
        }
        return Vector3(Math::atan2(elements[2][1], elements[2][2]), 0, -HALF_PI_F);
    }
    return Vector3(Math::atan2(elements[2][1], elements[2][2]), 0, HALF_PI_F);
}

Vector3 Basis::get_euler_yxz() const {
    real_t s = elements[1][2];
    if (s < EULER_SINGULAR) {
        if (s > -EULER_SINGULAR) {
            if (elements[1][0] == 0 && elements[0][1] == 0 && elements[0][2] == 0 && elements[2][0] == 0 &&
                elements[0][0] == 1) {
                // A pure rotation about x.
                return Vector3(Math::atan2(-s, elements[1][1]), 0, 0);
            }
            return Vector3(Math::asin(-s), Math::atan2(elements[0][2], elements[2][2]),
                           Math::atan2(elements[1][0], elements[1][1]));
        }
        return Vector3(HALF_PI_F, Math::atan2(elements[0][1], elements[0][0]), 0);
    }
    return Vector3(-HALF_PI_F, -Math::atan2(elements[0][1], elements[0][0]), 0);
}

Vector3 Basis::get_euler_zxy() const {
    real_t s = elements[2][1];
    if (s < EULER_SINGULAR) {
        if (s > -EULER_SINGULAR) {
            return Vector3(Math::asin(s), Math::atan2(-elements[2][0], elements[2][2]),
                           Math::atan2(-elements[0][1], elements[1][1]));
        }
        return Vector3(-HALF_PI_F, Math::atan2(elements[0][2], elements[0][0]), 0);
    }
    return Vector3(HALF_PI_F, Math::atan2(elements[0][2], elements[0][0]), 0);
}

Vector3 Basis::get_euler_zyx() const {
    real_t s = elements[2][0];
    if (s < EULER_SINGULAR) {
        if (s > -EULER_SINGULAR) {
            return Vector3(Math::atan2(elements[2][1], elements[2][2]), Math::asin(-s),
                           Math::atan2(elements[1][0], elements[0][0]));
        }
        return Vector3(0, HALF_PI_F, -Math::atan2(elements[0][1], elements[1][1]));
    }
    return Vector3(0, -HALF_PI_F, -Math::atan2(elements[0][1], elements[1][1]));
}

Vector3 Basis::get_rotation_euler() const {
    return rotation_part(*this).get_euler_yxz();
}

Quat Basis::get_quat() const {
    // No orthonormalization: a scaled basis gives a non-unit quaternion.
    real_t q[4];
    real_t trace = elements[0][0] + elements[1][1] + elements[2][2];
    if (trace > 0) {
        real_t r = Math::sqrt(trace + 1.0f);
        q[3] = r * 0.5f;
        real_t f = 0.5f / r;
        q[0] = (elements[2][1] - elements[1][2]) * f;
        q[1] = (elements[0][2] - elements[2][0]) * f;
        q[2] = (elements[1][0] - elements[0][1]) * f;
    } else {
        int i = elements[0][0] < elements[1][1] ? (elements[1][1] < elements[2][2] ? 2 : 1)
                                                : (elements[0][0] < elements[2][2] ? 2 : 0);
        int j = (i + 1) % 3;
        int k = (i + 2) % 3;
        real_t r = Math::sqrt(elements[i][i] - elements[j][j] - elements[k][k] + 1.0f);
        q[i] = r * 0.5f;
        real_t f = 0.5f / r;
        q[3] = (elements[k][j] - elements[j][k]) * f;
        q[j] = (elements[j][i] + elements[i][j]) * f;
        q[k] = (elements[k][i] + elements[i][k]) * f;
    }
    return Quat(q[0], q[1], q[2], q[3]);
}

Quat Basis::get_rotation_quat() const {
    return rotation_part(*this).get_quat();
}

void Basis::get_axis_angle(Vector3& r_axis, real_t& r_angle) const {
    const double epsilon = 0.00001; // symmetric enough to be 0 or pi
    const real_t identity_epsilon = 0.1f;
    const Vector3* e = elements;
    if (Math::abs(double(e[1][0] - e[0][1])) < epsilon && Math::abs(double(e[2][0] - e[0][2])) < epsilon &&
        Math::abs(double(e[2][1] - e[1][2])) < epsilon) {
        if (Math::abs(e[1][0] + e[0][1]) < identity_epsilon &&
            Math::abs(e[2][0] + e[0][2]) < identity_epsilon &&
            Math::abs(e[2][1] + e[1][2]) < identity_epsilon &&
            Math::abs(e[0][0] + e[1][1] + e[2][2] - 3) < identity_epsilon) {
            r_axis = Vector3(0, 1, 0);
            r_angle = 0;
            return;
        }
        // A half turn: the axis comes from the largest diagonal term.
        r_angle = PI_F;
        real_t xx = (e[0][0] + 1) / 2;
        real_t yy = (e[1][1] + 1) / 2;
        real_t zz = (e[2][2] + 1) / 2;
        real_t xy = (e[1][0] + e[0][1]) / 4;
        real_t xz = (e[2][0] + e[0][2]) / 4;
        real_t yz = (e[2][1] + e[1][2]) / 4;
        if (xx > yy && xx > zz) {
            if (double(xx) < epsilon) {
                r_axis = Vector3(0, SQRT12_F, SQRT12_F);
            } else {
                real_t x = Math::sqrt(xx);
                r_axis = Vector3(x, xy / x, xz / x);
            }
        } else if (yy > zz) {
            if (double(yy) < epsilon) {
                r_axis = Vector3(SQRT12_F, 0, SQRT12_F);
            } else {
                real_t y = Math::sqrt(yy);
                r_axis = Vector3(xy / y, y, yz / y);
            }
        } else {
            if (double(zz) < epsilon) {
                r_axis = Vector3(SQRT12_F, SQRT12_F, 0);
            } else {
                real_t z = Math::sqrt(zz);
                r_axis = Vector3(xz / z, yz / z, z);
            }
        }
        return;
    }
    real_t s =
        Math::sqrt((e[2][0] - e[0][2]) * (e[2][0] - e[0][2]) + (e[1][2] - e[2][1]) * (e[1][2] - e[2][1]) +
                   (e[0][1] - e[1][0]) * (e[0][1] - e[1][0]));
    r_angle = Math::acos((e[0][0] + e[1][1] + e[2][2] - 1) * 0.5f);
    r_axis = Vector3((e[2][1] - e[1][2]) / s, (e[0][2] - e[2][0]) / s, (e[1][0] - e[0][1]) / s);
}

void Basis::get_rotation_axis_angle(Vector3& r_axis, real_t& r_angle) const {
    rotation_part(*this).get_axis_angle(r_axis, r_angle);
}

void Basis::get_rotation_axis_angle_local(Vector3& r_axis, real_t& r_angle) const {
    rotation_part(transposed()).get_axis_angle(r_axis, r_angle);
    r_angle = -r_angle;
}

bool Basis::is_orthogonal() const {
    Basis m = *this * transposed();
    return m.is_equal_approx(Basis());
}

bool Basis::is_rotation() const {
    return Math::is_equal_approx(determinant(), 1.0f, UNIT_TOLERANCE) && is_orthogonal();
}

bool Basis::is_diagonal() const {
    return Math::is_zero_approx(elements[0][1]) && Math::is_zero_approx(elements[0][2]) &&
           Math::is_zero_approx(elements[1][0]) && Math::is_zero_approx(elements[1][2]) &&
           Math::is_zero_approx(elements[2][0]) && Math::is_zero_approx(elements[2][1]);
}

bool Basis::is_symmetric() const {
    return ratio_equal(elements[0][1], elements[1][0], UNIT_TOLERANCE) &&
           ratio_equal(elements[0][2], elements[2][0], UNIT_TOLERANCE) &&
           ratio_equal(elements[1][2], elements[2][1], UNIT_TOLERANCE);
}

bool Basis::is_equal_approx(const Basis& p_b) const {
    return elements[0].is_equal_approx(p_b.elements[0]) && elements[1].is_equal_approx(p_b.elements[1]) &&
           elements[2].is_equal_approx(p_b.elements[2]);
}

bool Basis::is_equal_approx_ratio(const Basis& p_a, const Basis& p_b, real_t p_epsilon) const {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (!ratio_equal(p_a.elements[i][j], p_b.elements[i][j], p_epsilon)) return false;
        }
    }
    return true;
}

Basis Basis::slerp(const Basis& p_target, real_t p_weight) const {
    Quat from = get_quat();
    Quat to = p_target.get_quat();
    Basis b(from.slerp(to, p_weight));
    // Row lengths, not axis lengths, are interpolated.
    for (int i = 0; i < 3; i++) {
        b.elements[i] *= Math::lerp(elements[i].length(), p_target.elements[i].length(), p_weight);
    }
    return b;
}

void Basis::operator*=(const Basis& p_b) {
    *this = *this * p_b;
}

Basis Basis::operator*(const Basis& p_b) const {
    Basis r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r.elements[i][j] = elements[i][0] * p_b.elements[0][j] + elements[i][1] * p_b.elements[1][j] +
                               elements[i][2] * p_b.elements[2][j];
        }
    }
    return r;
}

Basis Basis::operator+(const Basis& p_b) const {
    Basis r;
    for (int i = 0; i < 3; i++) r.elements[i] = elements[i] + p_b.elements[i];
    return r;
}

Basis Basis::operator-(const Basis& p_b) const {
    Basis r;
    for (int i = 0; i < 3; i++) r.elements[i] = elements[i] - p_b.elements[i];
    return r;
}

Basis Basis::operator*(real_t p_s) const {
    Basis b = *this;
    b.elements[0] *= p_s;
    b.elements[1] *= p_s;
    b.elements[2] *= p_s;
    return b;
}

bool Basis::operator==(const Basis& p_b) const {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (elements[i][j] != p_b.elements[i][j]) return false;
        }
    }
    return true;
}

bool Basis::operator!=(const Basis& p_b) const {
    return !(*this == p_b);
}

Basis::operator String() const {
    String s;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (i != 0 || j != 0) s += ", ";
            s += rtos(elements[i][j]);
        }
    }
    return s;
}
