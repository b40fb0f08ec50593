#include "core/math/camera_matrix.h"

#include "core/error_macros.h"
#include "core/ustring.h"
#include "core/vector.h"

#include <climits>
#include <cstring>

namespace {

constexpr real_t SINGULAR_PIVOT_PRODUCT = 1e-7f;

// A plane from four raw numbers (a, b, c, d), normalized.
Plane normalized_plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) {
    Plane p(p_a, p_b, p_c, p_d);
    p.normalize();
    return p;
}

// Places a plane by a transform: a point of the plane as a point, the normal
// by the inverse transpose of the basis (right under non-uniform scale).
Plane transform_plane(const Transform& p_xform, const Basis& p_inverse_transpose, const Plane& p_plane) {
    Vector3 point = p_xform.xform(p_plane.normal * p_plane.d);
    Vector3 normal = p_inverse_transpose.xform(p_plane.normal);
    normal.normalize();
    return Plane(normal, normal.dot(point));
}

} // namespace

CameraMatrix::CameraMatrix(const Transform& p_transform) {
    const Basis& b = p_transform.basis;
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) matrix[c][r] = b.elements[r][c];
        matrix[c][3] = 0;
    }
    matrix[3][0] = p_transform.origin.x;
    matrix[3][1] = p_transform.origin.y;
    matrix[3][2] = p_transform.origin.z;
    matrix[3][3] = 1;
}

CameraMatrix::operator Transform() const {
    Transform t;
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) t.basis.elements[r][c] = matrix[c][r];
    }
    t.origin = Vector3(matrix[3][0], matrix[3][1], matrix[3][2]);
    return t;
}

void CameraMatrix::set_identity() {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) matrix[i][j] = i == j ? 1 : 0;
    }
}

void CameraMatrix::set_zero() {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) matrix[i][j] = 0;
    }
}

void CameraMatrix::set_light_bias() {
    // Maps clip space -1..1 onto 0..1 on every axis.
    set_zero();
    matrix[0][0] = 0.5f;
    matrix[1][1] = 0.5f;
    matrix[2][2] = 0.5f;
    matrix[3][0] = 0.5f;
    matrix[3][1] = 0.5f;
    matrix[3][2] = 0.5f;
    matrix[3][3] = 1;
}

void CameraMatrix::set_light_atlas_rect(const Rect2& p_rect) {
    set_zero();
    matrix[0][0] = p_rect.size.width();
    matrix[1][1] = p_rect.size.height();
    matrix[2][2] = 1;
    matrix[3][0] = p_rect.position.x;
    matrix[3][1] = p_rect.position.y;
    matrix[3][3] = 1;
}

real_t CameraMatrix::get_fovy(real_t p_fovx, real_t p_aspect) {
    real_t fovx_rad = p_fovx * DEG_TO_RAD_F;
    double fovy = 2.0 * atan(double(p_aspect) * tan(double(fovx_rad) * 0.5)) * 180.0 / Math_PI;
    return real_t(fovy);
}

void CameraMatrix::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                   bool p_flip_fov) {
    if (p_flip_fov) p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
    real_t radians = real_t(double(p_fovy_degrees) * 0.5 * Math_PI / 180.0);
    real_t depth = p_z_far - p_z_near;
    real_t sine, cosine;
    Math::sincos(radians, &sine, &cosine);
    if (depth == 0 || sine == 0 || p_aspect == 0) return;
    real_t cotangent = cosine / sine;
    set_zero();
    matrix[0][0] = cotangent / p_aspect;
    matrix[1][1] = cotangent;
    matrix[2][2] = -(p_z_far + p_z_near) / depth;
    matrix[2][3] = -1;
    matrix[3][2] = (p_z_near * -2) * p_z_far / depth;
}

void CameraMatrix::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                   bool p_flip_fov, int p_eye, real_t p_intraocular_dist,
                                   real_t p_convergence_dist) {
    if (p_flip_fov) p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
    real_t ymax = real_t(double(p_z_near) * tan(double(p_fovy_degrees) * Math_PI / 360.0));
    real_t xmax = p_aspect * ymax;
    real_t shift = real_t((0.5 * double(p_intraocular_dist) * double(p_z_near)) / double(p_convergence_dist));
    real_t left, right, translation;
    switch (p_eye) {
    case 1: // left eye
        left = shift - xmax;
        right = xmax + shift;
        translation = p_intraocular_dist * 0.5f;
        break;
    case 2: // right eye
        left = -xmax - shift;
        right = xmax - shift;
        translation = -p_intraocular_dist * 0.5f;
        break;
    default:
        left = -xmax;
        right = xmax;
        translation = 0;
        break;
    }
    set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);
    // Move the eye: column 3 += translation * column 0.
    CameraMatrix eye_offset;
    eye_offset.matrix[3][0] = translation;
    *this = *this * eye_offset;
}

void CameraMatrix::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width,
                               real_t p_display_to_lens, real_t p_oversample, real_t p_z_near,
                               real_t p_z_far) {
    // Half extents at unit distance, from the lens geometry.
    real_t f1 = real_t((double(p_intraocular_dist) * 0.5) / double(p_display_to_lens));
    real_t f2 = real_t((double(p_display_width - p_intraocular_dist) * 0.5) / double(p_display_to_lens));
    real_t f3 = real_t((double(p_display_width) * 0.25) / double(p_display_to_lens));
    f3 = f3 * p_oversample / p_aspect;
    real_t add = real_t(double(f1 + f2) * (double(p_oversample) - 1.0) * 0.5);
    f1 += add;
    f2 += add;
    switch (p_eye) {
    case 1:
        set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
        break;
    case 2:
        set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
        break;
    default:
        break;
    }
}

void CameraMatrix::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top,
                                  real_t p_znear, real_t p_zfar) {
    set_zero();
    matrix[0][0] = 2.0f / (p_right - p_left);
    matrix[1][1] = 2.0f / (p_top - p_bottom);
    matrix[2][2] = -2.0f / (p_zfar - p_znear);
    matrix[3][0] = -((p_right + p_left) / (p_right - p_left));
    matrix[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
    matrix[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
    matrix[3][3] = 1;
}

void CameraMatrix::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar,
                                  bool p_flip_fov) {
    // Without the flag the size is the vertical extent.
    if (!p_flip_fov) p_size *= p_aspect;
    set_orthogonal(-p_size / 2, p_size / 2, -p_size / p_aspect / 2, p_size / p_aspect / 2, p_znear, p_zfar);
}

void CameraMatrix::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near,
                               real_t p_far) {
    ERR_FAIL_COND(p_right <= p_left);
    ERR_FAIL_COND(p_top <= p_bottom);
    ERR_FAIL_COND(p_far <= p_near);
    set_zero();
    matrix[0][0] = 2 * p_near / (p_right - p_left);
    matrix[1][1] = 2 * p_near / (p_top - p_bottom);
    matrix[2][0] = (p_right + p_left) / (p_right - p_left);
    matrix[2][1] = (p_top + p_bottom) / (p_top - p_bottom);
    matrix[2][2] = -(p_far + p_near) / (p_far - p_near);
    matrix[2][3] = -1;
    matrix[3][2] = (p_far * -2) * p_near / (p_far - p_near);
}

void CameraMatrix::set_frustum(real_t p_size, real_t p_aspect, const Vector2& p_offset, real_t p_near,
                               real_t p_far, bool p_flip_fov) {
    if (!p_flip_fov) p_size *= p_aspect;
    set_frustum(p_offset.x - p_size / 2, p_offset.x + p_size / 2, p_offset.y - p_size / p_aspect / 2,
                p_offset.y + p_size / p_aspect / 2, p_near, p_far);
}

real_t CameraMatrix::get_z_near() const {
    Plane p = normalized_plane(matrix[0][3] + matrix[0][2], matrix[1][3] + matrix[1][2],
                               matrix[2][3] + matrix[2][2], -matrix[3][3] - matrix[3][2]);
    return p.d;
}

real_t CameraMatrix::get_z_far() const {
    Plane p(-(matrix[0][3] - matrix[0][2]), -(matrix[1][3] - matrix[1][2]), -(matrix[2][3] - matrix[2][2]),
            matrix[3][3] - matrix[3][2]);
    p.normalize();
    return p.d;
}

Vector2 CameraMatrix::get_viewport_half_extents() const {
    Plane near_plane = normalized_plane(matrix[0][3] + matrix[0][2], matrix[1][3] + matrix[1][2],
                                        matrix[2][3] + matrix[2][2], -matrix[3][3] - matrix[3][2]);
    Plane right_plane = normalized_plane(matrix[0][3] - matrix[0][0], matrix[1][3] - matrix[1][0],
                                         matrix[2][3] - matrix[2][0], matrix[3][0] - matrix[3][3]);
    Plane top_plane = normalized_plane(matrix[0][3] - matrix[0][1], matrix[1][3] - matrix[1][1],
                                       matrix[2][3] - matrix[2][1], matrix[3][1] - matrix[3][3]);
    Vector3 p;
    near_plane.intersect_3(right_plane, top_plane, &p);
    return Vector2(p.x, p.y);
}

real_t CameraMatrix::get_aspect() const {
    Vector2 half = get_viewport_half_extents();
    return half.x / half.y;
}

real_t CameraMatrix::get_fov() const {
    Plane right_plane = normalized_plane(matrix[0][3] - matrix[0][0], matrix[1][3] - matrix[1][0],
                                         matrix[2][3] - matrix[2][0], matrix[3][0] - matrix[3][3]);
    if (matrix[2][0] == 0 && matrix[2][1] == 0) {
        // A symmetric frustum.
        return Math::acos(Math::abs(right_plane.normal.x)) * RAD_TO_DEG_F * 2;
    }
    Plane left_plane = normalized_plane(matrix[0][3] + matrix[0][0], matrix[1][3] + matrix[1][0],
                                        matrix[2][3] + matrix[2][0], matrix[3][3] + matrix[3][0]);
    return Math::acos(Math::abs(right_plane.normal.x)) * RAD_TO_DEG_F +
           Math::acos(Math::abs(left_plane.normal.x)) * RAD_TO_DEG_F;
}

bool CameraMatrix::is_orthogonal() const {
    return matrix[3][3] == 1.0f;
}

Vector3 CameraMatrix::xform(const Vector3& p_vec3) const {
    Vector3 ret;
    ret.x = matrix[0][0] * p_vec3.x + matrix[1][0] * p_vec3.y + matrix[2][0] * p_vec3.z + matrix[3][0];
    ret.y = matrix[0][1] * p_vec3.x + matrix[1][1] * p_vec3.y + matrix[2][1] * p_vec3.z + matrix[3][1];
    ret.z = matrix[0][2] * p_vec3.x + matrix[1][2] * p_vec3.y + matrix[2][2] * p_vec3.z + matrix[3][2];
    real_t w = matrix[0][3] * p_vec3.x + matrix[1][3] * p_vec3.y + matrix[2][3] * p_vec3.z + matrix[3][3];
    return ret / w;
}

int CameraMatrix::get_pixels_per_meter(int p_for_pixel_width) const {
    // The projected x of the point (1, 0, -1).
    Vector3 result = xform(Vector3(1, 0, -1));
    real_t pixels = (result.x * 0.5f + 0.5f) * real_t(p_for_pixel_width);
    // A degenerate matrix may project to infinity or not-a-number, which
    // has no int value.
    if (Math::is_nan(pixels)) return 0;
    if (pixels >= 2147483648.0f) return INT_MAX;
    if (pixels <= -2147483648.0f) return INT_MIN;
    return int(pixels);
}

void CameraMatrix::get_projection_planes_into(const Transform& p_transform, Plane r_planes[6]) const {
    const real_t(*m)[4] = matrix;
    r_planes[PLANE_NEAR] =
        Plane(-(m[0][3] + m[0][2]), -(m[1][3] + m[1][2]), -(m[2][3] + m[2][2]), m[3][3] + m[3][2]);
    r_planes[PLANE_FAR] =
        Plane(-(m[0][3] - m[0][2]), -(m[1][3] - m[1][2]), -(m[2][3] - m[2][2]), m[3][3] - m[3][2]);
    r_planes[PLANE_LEFT] =
        Plane(-(m[0][3] + m[0][0]), -(m[1][3] + m[1][0]), -(m[2][3] + m[2][0]), m[3][3] + m[3][0]);
    r_planes[PLANE_TOP] =
        Plane(-(m[0][3] - m[0][1]), -(m[1][3] - m[1][1]), -(m[2][3] - m[2][1]), m[3][3] - m[3][1]);
    r_planes[PLANE_RIGHT] =
        Plane(-(m[0][3] - m[0][0]), -(m[1][3] - m[1][0]), -(m[2][3] - m[2][0]), m[3][3] - m[3][0]);
    r_planes[PLANE_BOTTOM] =
        Plane(-(m[0][3] + m[0][1]), -(m[1][3] + m[1][1]), -(m[2][3] + m[2][1]), m[3][3] + m[3][1]);
    Basis inverse_transpose = p_transform.basis.inverse().transposed();
    for (int i = 0; i < 6; i++) {
        r_planes[i].normalize();
        r_planes[i] = transform_plane(p_transform, inverse_transpose, r_planes[i]);
    }
}

Vector<Plane> CameraMatrix::get_projection_planes(const Transform& p_transform) const {
    Plane planes[6];
    get_projection_planes_into(p_transform, planes);
    Vector<Plane> result;
    for (const Plane& p : planes) result.push_back(p);
    return result;
}

bool CameraMatrix::get_endpoints(const Transform& p_transform, Vector3* p_8points) const {
    Plane planes[6];
    get_projection_planes_into(Transform(), planes);
    static const Planes corners[8][3] = {
        {PLANE_FAR, PLANE_LEFT, PLANE_TOP},   {PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM},
        {PLANE_FAR, PLANE_RIGHT, PLANE_TOP},  {PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM},
        {PLANE_NEAR, PLANE_LEFT, PLANE_TOP},  {PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM},
        {PLANE_NEAR, PLANE_RIGHT, PLANE_TOP}, {PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM},
    };
    for (int i = 0; i < 8; i++) {
        Vector3 point;
        bool res = planes[corners[i][0]].intersect_3(planes[corners[i][1]], planes[corners[i][2]], &point);
        ERR_FAIL_COND_V(!res, false);
        p_8points[i] = p_transform.xform(point);
    }
    return true;
}

void CameraMatrix::invert() {
    // Gauss-Jordan elimination with full pivoting. The stored array is the
    // transpose of the mathematical matrix, and the inverse of a transpose
    // is the transpose of the inverse, so working on it directly is right.
    // It runs on a copy: a (nearly) singular matrix is detected part-way,
    // and must not be left half eliminated.
    real_t a[4][4];
    memcpy(a, matrix, sizeof(a));
    int pvt_i[4], pvt_j[4];
    real_t det = 1.0f;
    for (int k = 0; k < 4; k++) {
        real_t pvt_val = a[k][k];
        pvt_i[k] = k;
        pvt_j[k] = k;
        for (int i = k; i < 4; i++) {
            for (int j = k; j < 4; j++) {
                if (Math::abs(a[i][j]) > Math::abs(pvt_val)) {
                    pvt_i[k] = i;
                    pvt_j[k] = j;
                    pvt_val = a[i][j];
                }
            }
        }
        det *= pvt_val;
        if (Math::abs(det) < SINGULAR_PIVOT_PRODUCT) return;

        int i = pvt_i[k];
        if (i != k) {
            for (int j = 0; j < 4; j++) {
                real_t hold = -a[k][j];
                a[k][j] = a[i][j];
                a[i][j] = hold;
            }
        }
        int j = pvt_j[k];
        if (j != k) {
            for (int r = 0; r < 4; r++) {
                real_t hold = -a[r][k];
                a[r][k] = a[r][j];
                a[r][j] = hold;
            }
        }
        for (int r = 0; r < 4; r++) {
            if (r != k) a[r][k] /= -pvt_val;
        }
        for (int r = 0; r < 4; r++) {
            real_t hold = a[r][k];
            for (int c = 0; c < 4; c++) {
                if (r != k && c != k) a[r][c] += hold * a[k][c];
            }
        }
        for (int c = 0; c < 4; c++) {
            if (c != k) a[k][c] /= pvt_val;
        }
        a[k][k] = 1.0f / pvt_val;
    }
    for (int k = 4 - 2; k >= 0; k--) {
        int i = pvt_j[k];
        if (i != k) {
            for (int c = 0; c < 4; c++) {
                real_t hold = a[k][c];
                a[k][c] = -a[i][c];
                a[i][c] = hold;
            }
        }
        int j = pvt_i[k];
        if (j != k) {
            for (int r = 0; r < 4; r++) {
                real_t hold = a[r][k];
                a[r][k] = -a[r][j];
                a[r][j] = hold;
            }
        }
    }
    memcpy(matrix, a, sizeof(a));
}

CameraMatrix CameraMatrix::inverse() const {
    CameraMatrix m = *this;
    m.invert();
    return m;
}

void CameraMatrix::make_scale(const Vector3& p_scale) {
    set_identity();
    matrix[0][0] = p_scale.x;
    matrix[1][1] = p_scale.y;
    matrix[2][2] = p_scale.z;
}

void CameraMatrix::scale_translate_to_fit(const AABB& p_aabb) {
    Vector3 min = p_aabb.position;
    Vector3 max = p_aabb.position + p_aabb.size;
    set_zero();
    for (int a = 0; a < 3; a++) {
        matrix[a][a] = 2 / (max[a] - min[a]);
        matrix[3][a] = -(min[a] + max[a]) / (max[a] - min[a]);
    }
    matrix[3][3] = 1;
}

Plane CameraMatrix::xform4(const Plane& p_vec4) const {
    real_t r[4];
    for (int i = 0; i < 4; i++) {
        r[i] = matrix[0][i] * p_vec4.normal.x + matrix[1][i] * p_vec4.normal.y +
               matrix[2][i] * p_vec4.normal.z + matrix[3][i] * p_vec4.d;
    }
    return Plane(r[0], r[1], r[2], r[3]);
}

CameraMatrix CameraMatrix::operator*(const CameraMatrix& p_matrix) const {
    CameraMatrix r;
    for (int j = 0; j < 4; j++) {
        for (int k = 0; k < 4; k++) {
            real_t ab = 0;
            for (int i = 0; i < 4; i++) ab += matrix[i][k] * p_matrix.matrix[j][i];
            r.matrix[j][k] = ab;
        }
    }
    return r;
}

CameraMatrix::operator String() const {
    // Column by column, each starting on a new line.
    String s;
    for (int c = 0; c < 4; c++) {
        s += "\n";
        for (int r = 0; r < 4; r++) {
            if (r != 0) s += ", ";
            s += rtos(matrix[c][r]);
        }
    }
    return s;
}
