// The built-in methods of Vector3, Plane and Quat. The plane intersections
// give Nil where there is no intersection; Quat's set_euler and
// set_axis_angle are the only methods here that change the receiver.

#include "core/variant_call.h"

namespace variant_call {

namespace {

real_t vector3_unsigned_angle(const Vector3& p_a, const Vector3& p_b) {
    return Math::atan2(p_a.cross(p_b).length(), p_a.dot(p_b));
}

void vector3_angle_to(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 to = *p_args[0];
    store(r_ret, vector3_unsigned_angle(receiver<Vector3>(p_self), to));
}

void vector3_signed_angle_to(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const Vector3 to = *p_args[0];
    const Vector3 axis = *p_args[1];
    const real_t angle = vector3_unsigned_angle(p, to);
    store(r_ret, p.cross(to).dot(axis) < 0 ? -angle : angle);
}

void vector3_direction_to(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 b = *p_args[0];
    r_ret = (b - receiver<Vector3>(p_self)).normalized();
}

void vector3_posmod_scalar(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const real_t mod = *p_args[0];
    r_ret = Vector3(Math::fposmod(p.x, mod), Math::fposmod(p.y, mod), Math::fposmod(p.z, mod));
}

void vector3_posmodv(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const Vector3 mod = *p_args[0];
    r_ret = Vector3(Math::fposmod(p.x, mod.x), Math::fposmod(p.y, mod.y), Math::fposmod(p.z, mod.z));
}

void vector3_project(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 b = *p_args[0];
    r_ret = b * (receiver<Vector3>(p_self).dot(b) / b.length_squared());
}

void vector3_slide(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const Vector3 n = *p_args[0];
    r_ret = p - n * p.dot(n);
}

void vector3_bounce(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const Vector3 n = *p_args[0];
    r_ret = p - 2.0f * n * p.dot(n);
}

void vector3_reflect(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const Vector3 n = *p_args[0];
    r_ret = 2.0f * n * p.dot(n) - p;
}

// Rotates this vector about the normal of the plane the two span; opposite
// vectors have no such plane, and the zero axis then only scales.
void vector3_slerp(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 p = receiver<Vector3>(p_self);
    const Vector3 to = *p_args[0];
    const real_t weight = *p_args[1];
    const Vector3 c = p.cross(to);
    const real_t theta = Math::atan2(c.length(), p.dot(to));
    const Vector3 axis = c.normalized();
    r_ret = p.rotated(axis, theta * weight);
}

// --- Plane ----------------------------------------------------------------------

void plane_center(Variant& r_ret, Variant& p_self, const Variant**) {
    const Plane pl = receiver<Plane>(p_self);
    r_ret = pl.normal * pl.d;
}

void plane_intersect_3(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Plane b = *p_args[0];
    const Plane c = *p_args[1];
    Vector3 point;
    if (receiver<Plane>(p_self).intersect_3(b, c, &point)) {
        r_ret = point;
    } else {
        r_ret = Variant();
    }
}

void plane_intersects_ray(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 from = *p_args[0];
    const Vector3 dir = *p_args[1];
    Vector3 point;
    if (receiver<Plane>(p_self).intersects_ray(from, dir, &point)) {
        r_ret = point;
    } else {
        r_ret = Variant();
    }
}

void plane_intersects_segment(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 begin = *p_args[0];
    const Vector3 end = *p_args[1];
    Vector3 point;
    if (receiver<Plane>(p_self).intersects_segment(begin, end, &point)) {
        r_ret = point;
    } else {
        r_ret = Variant();
    }
}

// --- Quat -----------------------------------------------------------------------

void quat_xform(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Quat q = receiver<Quat>(p_self);
    const Vector3 v = *p_args[0];
    const Vector3 u(q.x, q.y, q.z);
    const Vector3 t = u.cross(v);
    r_ret = v + (t * q.w + u.cross(t)) * 2.0f;
}

void register_vector3_table() {
    using V = Variant;
    MethodTable m(V::VECTOR3);
    m.add("min_axis", bind<&Vector3::min_axis>, V::INT);
    m.add("max_axis", bind<&Vector3::max_axis>, V::INT);
    m.add("angle_to", vector3_angle_to, V::REAL, {{"to", V::VECTOR3}});
    m.add("signed_angle_to", vector3_signed_angle_to, V::REAL, {{"to", V::VECTOR3}, {"axis", V::VECTOR3}});
    m.add("direction_to", vector3_direction_to, V::VECTOR3, {{"b", V::VECTOR3}});
    m.add("distance_to", bind<&Vector3::distance_to>, V::REAL, {{"b", V::VECTOR3}});
    m.add("distance_squared_to", bind<&Vector3::distance_squared_to>, V::REAL, {{"b", V::VECTOR3}});
    m.add("length", bind<&Vector3::length>, V::REAL);
    m.add("length_squared", bind<&Vector3::length_squared>, V::REAL);
    m.add("normalized", bind<&Vector3::normalized>, V::VECTOR3);
    m.add("is_normalized", bind<&Vector3::is_normalized>, V::BOOL);
    m.add("is_equal_approx", bind<&Vector3::is_equal_approx>, V::BOOL, {{"v", V::VECTOR3}});
    m.add("inverse", bind<&Vector3::inverse>, V::VECTOR3);
    m.add("snapped", bind<&Vector3::snapped>, V::VECTOR3, {{"by", V::VECTOR3}});
    m.add("rotated", bind<&Vector3::rotated>, V::VECTOR3, {{"axis", V::VECTOR3}, {"angle", V::REAL}});
    m.add("linear_interpolate", bind<&Vector3::linear_interpolate>, V::VECTOR3, {{"to", V::VECTOR3}, {"weight", V::REAL}});
    m.add("slerp", vector3_slerp, V::VECTOR3, {{"to", V::VECTOR3}, {"weight", V::REAL}});
    m.add("cubic_interpolate", bind<&Vector3::cubic_interpolate>, V::VECTOR3,
          {{"b", V::VECTOR3}, {"pre_a", V::VECTOR3}, {"post_b", V::VECTOR3}, {"weight", V::REAL}});
    m.add("move_toward", bind<&Vector3::move_toward>, V::VECTOR3, {{"to", V::VECTOR3}, {"delta", V::REAL}});
    m.add("dot", bind<&Vector3::dot>, V::REAL, {{"b", V::VECTOR3}});
    m.add("cross", bind<&Vector3::cross>, V::VECTOR3, {{"b", V::VECTOR3}});
    m.add("outer", bind<&Vector3::outer>, V::BASIS, {{"b", V::VECTOR3}});
    m.add("to_diagonal_matrix", bind<&Vector3::to_diagonal_matrix>, V::BASIS);
    m.add("abs", bind<&Vector3::abs>, V::VECTOR3);
    m.add("floor", bind<&Vector3::floor>, V::VECTOR3);
    m.add("ceil", bind<&Vector3::ceil>, V::VECTOR3);
    m.add("round", bind<&Vector3::round>, V::VECTOR3);
    m.add("posmod", vector3_posmod_scalar, V::VECTOR3, {{"mod", V::REAL}});
    m.add("posmodv", vector3_posmodv, V::VECTOR3, {{"modv", V::VECTOR3}});
    m.add("project", vector3_project, V::VECTOR3, {{"b", V::VECTOR3}});
    m.add("slide", vector3_slide, V::VECTOR3, {{"n", V::VECTOR3}});
    m.add("bounce", vector3_bounce, V::VECTOR3, {{"n", V::VECTOR3}});
    m.add("reflect", vector3_reflect, V::VECTOR3, {{"n", V::VECTOR3}});
    m.add("limit_length", bind<&Vector3::limit_length>, V::VECTOR3, {{"length", V::REAL}}, varray(1.0));
    m.add("sign", bind<&Vector3::sign>, V::VECTOR3);
}

void register_plane_table() {
    using V = Variant;
    MethodTable m(V::PLANE);
    m.add("normalized", bind<&Plane::normalized>, V::PLANE);
    m.add("center", plane_center, V::VECTOR3);
    m.add("get_any_point", bind<&Plane::get_any_point>, V::VECTOR3);
    m.add("is_equal_approx", bind<&Plane::is_equal_approx>, V::BOOL, {{"plane", V::PLANE}});
    m.add("is_point_over", bind<&Plane::is_point_over>, V::BOOL, {{"point", V::VECTOR3}});
    m.add("distance_to", bind<&Plane::distance_to>, V::REAL, {{"point", V::VECTOR3}});
    m.add("has_point", bind<&Plane::has_point>, V::BOOL, {{"point", V::VECTOR3}, {"epsilon", V::REAL}}, varray(1e-05));
    m.add("project", bind<&Plane::project>, V::VECTOR3, {{"point", V::VECTOR3}});
    m.add("intersect_3", plane_intersect_3, V::VECTOR3, {{"b", V::PLANE}, {"c", V::PLANE}});
    m.add("intersects_ray", plane_intersects_ray, V::VECTOR3, {{"from", V::VECTOR3}, {"dir", V::VECTOR3}});
    m.add("intersects_segment", plane_intersects_segment, V::VECTOR3, {{"begin", V::VECTOR3}, {"end", V::VECTOR3}});
}

void register_quat_table() {
    using V = Variant;
    MethodTable m(V::QUAT);
    m.add("length", bind<&Quat::length>, V::REAL);
    m.add("length_squared", bind<&Quat::length_squared>, V::REAL);
    m.add("normalized", bind<&Quat::normalized>, V::QUAT);
    m.add("is_normalized", bind<&Quat::is_normalized>, V::BOOL);
    m.add("is_equal_approx", bind<&Quat::is_equal_approx>, V::BOOL, {{"quat", V::QUAT}});
    m.add("inverse", bind<&Quat::inverse>, V::QUAT);
    m.add("angle_to", bind<&Quat::angle_to>, V::REAL, {{"to", V::QUAT}});
    m.add("dot", bind<&Quat::dot>, V::REAL, {{"b", V::QUAT}});
    m.add("xform", quat_xform, V::VECTOR3, {{"v", V::VECTOR3}});
    m.add("slerp", bind<&Quat::slerp>, V::QUAT, {{"to", V::QUAT}, {"weight", V::REAL}});
    m.add("slerpni", bind<&Quat::slerpni>, V::QUAT, {{"to", V::QUAT}, {"weight", V::REAL}});
    m.add("cubic_slerp", bind<&Quat::cubic_slerp>, V::QUAT,
          {{"b", V::QUAT}, {"pre_a", V::QUAT}, {"post_b", V::QUAT}, {"weight", V::REAL}});
    m.add("get_euler", bind<&Quat::get_euler_yxz>, V::VECTOR3);
    // Registered const, yet both replace the value they are called on.
    m.add("set_euler", bind<&Quat::set_euler_yxz>, NOTHING, {{"euler", V::VECTOR3}});
    m.add("set_axis_angle", bind<&Quat::set_axis_angle>, NOTHING, {{"axis", V::VECTOR3}, {"angle", V::REAL}});
}

} // namespace

void register_vector3_methods() {
    register_vector3_table();
    register_plane_table();
    register_quat_table();
}

} // namespace variant_call
