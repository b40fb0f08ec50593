#pragma once

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform.h"

class String;
template <class T> class Vector;

// A 4x4 projection matrix stored as four columns of four: matrix[c][r] is
// column c, row r. Column 3 holds the translation, row 3 the projective
// terms. Angles given to and returned by it are degrees.
struct CameraMatrix {
    enum Planes {
        PLANE_NEAR,
        PLANE_FAR,
        PLANE_LEFT,
        PLANE_TOP,
        PLANE_RIGHT,
        PLANE_BOTTOM,
    };

    real_t matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    constexpr CameraMatrix() = default;
    CameraMatrix(const Transform& p_transform);

    void set_identity();
    void set_zero();
    void set_light_bias();
    void set_light_atlas_rect(const Rect2& p_rect);
    // A zero depth, sine or aspect leaves the matrix unchanged.
    void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                         bool p_flip_fov = false);
    // Off-axis perspective for one eye (1 left, 2 right; others no offset).
    void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                         bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
    void set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width,
                     real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
    void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear,
                        real_t p_zfar);
    void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar,
                        bool p_flip_fov = false);
    // Misordered bounds are reported and leave the matrix unchanged.
    void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near,
                     real_t p_far);
    void set_frustum(real_t p_size, real_t p_aspect, const Vector2& p_offset, real_t p_near, real_t p_far,
                     bool p_flip_fov = false);

    // The vertical field of view for a horizontal one.
    static real_t get_fovy(real_t p_fovx, real_t p_aspect);

    real_t get_z_far() const;
    real_t get_z_near() const;
    real_t get_aspect() const;
    real_t get_fov() const;
    bool is_orthogonal() const;
    Vector2 get_viewport_half_extents() const;
    int get_pixels_per_meter(int p_for_pixel_width) const;

    // The six clipping planes (near, far, left, top, right, bottom), normals
    // pointing out of the view volume, placed by the camera transform.
    void get_projection_planes_into(const Transform& p_transform, Plane r_planes[6]) const;
    Vector<Plane> get_projection_planes(const Transform& p_transform) const;
    bool get_endpoints(const Transform& p_transform, Vector3* p_8points) const;

    // A (nearly) singular matrix, with a pivot product below 1e-7, is left
    // unchanged.
    void invert();
    CameraMatrix inverse() const;

    void make_scale(const Vector3& p_scale);
    void scale_translate_to_fit(const AABB& p_aabb);

    Plane xform4(const Plane& p_vec4) const;
    Vector3 xform(const Vector3& p_vec3) const;

    CameraMatrix operator*(const CameraMatrix& p_matrix) const;
    operator Transform() const;
    operator String() const;
};
