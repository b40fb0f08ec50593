// The built-in methods of Transform. xform and xform_inv decide by the type
// of their argument (a point, a plane, a box or a pool array of points) and
// give Nil for any other type; none changes the receiver.

#include "core/variant_call.h"

namespace variant_call {

namespace {

// Normals map by the inverse transpose, so planes stay right under a
// non-uniform scale.
Plane transform_xform_plane(const Transform& p_t, const Plane& p_plane) {
    Vector3 normal = p_t.basis.inverse().transposed().xform(p_plane.normal);
    normal.normalize();
    const Vector3 point = p_t.xform(p_plane.normal * p_plane.d);
    return Plane(normal, normal.dot(point));
}

Plane transform_xform_inv_plane(const Transform& p_t, const Plane& p_plane) {
    const Transform inv = p_t.affine_inverse();
    Vector3 normal = p_t.basis.transposed().xform(p_plane.normal);
    normal.normalize();
    const Vector3 point = inv.xform(p_plane.normal * p_plane.d);
    return Plane(normal, normal.dot(point));
}

// The bounding box of the mapped box, axis by axis, without visiting corners.
AABB transform_xform_aabb(const Transform& p_t, const AABB& p_box) {
    const Vector3 start = p_box.position;
    const Vector3 end = p_box.position + p_box.size;
    Vector3 lo, hi;
    for (int i = 0; i < 3; i++) {
        lo[i] = hi[i] = p_t.origin[i];
        for (int j = 0; j < 3; j++) {
            const real_t a = p_t.basis[i][j] * start[j];
            const real_t b = p_t.basis[i][j] * end[j];
            if (a < b) {
                lo[i] += a;
                hi[i] += b;
            } else {
                lo[i] += b;
                hi[i] += a;
            }
        }
    }
    return AABB(lo, hi - lo);
}

// Every corner mapped back, starting from the far one.
AABB transform_xform_inv_aabb(const Transform& p_t, const AABB& p_box) {
    AABB r(p_t.xform_inv(p_box.get_endpoint(7)), Vector3());
    for (int i = 6; i >= 0; i--) r.expand_to(p_t.xform_inv(p_box.get_endpoint(i)));
    return r;
}

void transform_xform(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Transform& t = receiver<Transform>(p_self);
    const Variant& v = *p_args[0];
    switch (v.get_type()) {
        case Variant::VECTOR3: r_ret = t.xform(v.operator Vector3()); break;
        case Variant::PLANE: r_ret = transform_xform_plane(t, v); break;
        case Variant::AABB: r_ret = transform_xform_aabb(t, v); break;
        case Variant::POOL_VECTOR3_ARRAY: {
            const PoolVector<Vector3> points = v;
            const Transform copy = t;
            r_ret = map_pool_array(points, [&copy](const Vector3& p) { return copy.xform(p); });
        } break;
        default: r_ret = Variant(); break;
    }
}

void transform_xform_inv(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Transform& t = receiver<Transform>(p_self);
    const Variant& v = *p_args[0];
    switch (v.get_type()) {
        case Variant::VECTOR3: r_ret = t.xform_inv(v.operator Vector3()); break;
        case Variant::PLANE: r_ret = transform_xform_inv_plane(t, v); break;
        case Variant::AABB: r_ret = transform_xform_inv_aabb(t, v); break;
        case Variant::POOL_VECTOR3_ARRAY: {
            const PoolVector<Vector3> points = v;
            const Transform copy = t;
            r_ret = map_pool_array(points, [&copy](const Vector3& p) { return copy.xform_inv(p); });
        } break;
        default: r_ret = Variant(); break;
    }
}

} // namespace

void register_transform_methods() {
    using V = Variant;
    MethodTable m(V::TRANSFORM);
    m.add("inverse", bind<&Transform::inverse>, V::TRANSFORM);
    m.add("affine_inverse", bind<&Transform::affine_inverse>, V::TRANSFORM);
    m.add("orthonormalized", bind<&Transform::orthonormalized>, V::TRANSFORM);
    m.add("rotated", bind<&Transform::rotated>, V::TRANSFORM, {{"axis", V::VECTOR3}, {"angle", V::REAL}});
    m.add("scaled", bind<&Transform::scaled>, V::TRANSFORM, {{"scale", V::VECTOR3}});
    m.add("translated", bind<&Transform::translated>, V::TRANSFORM, {{"offset", V::VECTOR3}});
    m.add("looking_at", bind<&Transform::looking_at>, V::TRANSFORM, {{"target", V::VECTOR3}, {"up", V::VECTOR3}});
    m.add("interpolate_with", bind<&Transform::interpolate_with>, V::TRANSFORM,
          {{"transform", V::TRANSFORM}, {"weight", V::REAL}});
    m.add("is_equal_approx", bind<&Transform::is_equal_approx>, V::BOOL, {{"transform", V::TRANSFORM}});
    m.add("xform", transform_xform, ANY, {{"v", V::NIL}});
    m.add("xform_inv", transform_xform_inv, ANY, {{"v", V::NIL}});
}

} // namespace variant_call
