// The built-in methods of Transform2D. xform and xform_inv decide by the type
// of their argument (a point, a rectangle or a pool array of points) and give
// Nil for any other type; none changes the receiver.

#include "core/variant_call.h"

namespace variant_call {

namespace {

// The bounding rectangle of the four mapped corners, widened in order.
Rect2 transform_2d_xform_rect(const Transform2D& p_t, const Rect2& p_rect) {
    const Vector2 x = p_t.elements[0] * p_rect.size.x;
    const Vector2 y = p_t.elements[1] * p_rect.size.y;
    const Vector2 pos = p_t.xform(p_rect.position);
    Rect2 r(pos, Vector2());
    r = r.expand(pos + x);
    r = r.expand(pos + y);
    r = r.expand(pos + x + y);
    return r;
}

Rect2 transform_2d_xform_inv_rect(const Transform2D& p_t, const Rect2& p_rect) {
    const Vector2 q = p_rect.position;
    const Vector2 t = p_rect.size;
    const Vector2 ends[4] = {
        p_t.xform_inv(q),
        p_t.xform_inv(Vector2(q.x, q.y + t.y)),
        p_t.xform_inv(Vector2(q.x + t.x, q.y + t.y)),
        p_t.xform_inv(Vector2(q.x + t.x, q.y)),
    };
    Rect2 r(ends[0], Vector2());
    for (int i = 1; i < 4; i++) r = r.expand(ends[i]);
    return r;
}

void transform_2d_get_origin(Variant& r_ret, Variant& p_self, const Variant**) {
    r_ret = receiver<Transform2D>(p_self).elements[2];
}

void transform_2d_xform(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Transform2D t = receiver<Transform2D>(p_self);
    const Variant& v = *p_args[0];
    switch (v.get_type()) {
        case Variant::VECTOR2: r_ret = t.xform(v.operator Vector2()); break;
        case Variant::RECT2: r_ret = transform_2d_xform_rect(t, v); break;
        case Variant::POOL_VECTOR2_ARRAY: {
            const PoolVector<Vector2> points = v;
            r_ret = map_pool_array(points, [&t](const Vector2& p) { return t.xform(p); });
        } break;
        default: r_ret = Variant(); break;
    }
}

void transform_2d_xform_inv(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Transform2D t = receiver<Transform2D>(p_self);
    const Variant& v = *p_args[0];
    switch (v.get_type()) {
        case Variant::VECTOR2: r_ret = t.xform_inv(v.operator Vector2()); break;
        case Variant::RECT2: r_ret = transform_2d_xform_inv_rect(t, v); break;
        case Variant::POOL_VECTOR2_ARRAY: {
            const PoolVector<Vector2> points = v;
            r_ret = map_pool_array(points, [&t](const Vector2& p) { return t.xform_inv(p); });
        } break;
        default: r_ret = Variant(); break;
    }
}

// The type of the argument decides, not whether it could be converted.
void transform_2d_basis_xform(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Variant& v = *p_args[0];
    if (v.get_type() != Variant::VECTOR2) {
        r_ret = Variant();
        return;
    }
    r_ret = receiver<Transform2D>(p_self).basis_xform(v.operator Vector2());
}

void transform_2d_basis_xform_inv(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Variant& v = *p_args[0];
    if (v.get_type() != Variant::VECTOR2) {
        r_ret = Variant();
        return;
    }
    r_ret = receiver<Transform2D>(p_self).basis_xform_inv(v.operator Vector2());
}

} // namespace

void register_transform_2d_methods() {
    using V = Variant;
    MethodTable m(V::TRANSFORM2D);
    m.add("inverse", bind<&Transform2D::inverse>, V::TRANSFORM2D);
    m.add("affine_inverse", bind<&Transform2D::affine_inverse>, V::TRANSFORM2D);
    m.add("get_rotation", bind<&Transform2D::get_rotation>, V::REAL);
    m.add("get_origin", transform_2d_get_origin, V::VECTOR2);
    m.add("get_scale", bind<&Transform2D::get_scale>, V::VECTOR2);
    m.add("orthonormalized", bind<&Transform2D::orthonormalized>, V::TRANSFORM2D);
    m.add("rotated", bind<&Transform2D::rotated>, V::TRANSFORM2D, {{"angle", V::REAL}});
    m.add("scaled", bind<&Transform2D::scaled>, V::TRANSFORM2D, {{"scale", V::VECTOR2}});
    m.add("translated", bind<&Transform2D::translated>, V::TRANSFORM2D, {{"offset", V::VECTOR2}});
    m.add("xform", transform_2d_xform, ANY, {{"v", V::NIL}});
    m.add("xform_inv", transform_2d_xform_inv, ANY, {{"v", V::NIL}});
    m.add("basis_xform", transform_2d_basis_xform, V::VECTOR2, {{"v", V::VECTOR2}});
    m.add("basis_xform_inv", transform_2d_basis_xform_inv, V::VECTOR2, {{"v", V::VECTOR2}});
    m.add("interpolate_with", bind<&Transform2D::interpolate_with>, V::TRANSFORM2D,
          {{"transform", V::TRANSFORM2D}, {"weight", V::REAL}});
    m.add("is_equal_approx", bind<&Transform2D::is_equal_approx>, V::BOOL, {{"transform", V::TRANSFORM2D}});
}

} // namespace variant_call
