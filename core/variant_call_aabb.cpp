// The built-in methods of AABB. The tests and corner queries the box keeps
// inline are computed here with the comparisons scripts rely on; the rest
// forward to the box's own operations. None changes the receiver.

#include "core/variant_call.h"

namespace variant_call {

namespace {

void aabb_abs(Variant& r_ret, Variant& p_self, const Variant**) {
    const AABB b = receiver<AABB>(p_self);
    const Vector3 s = b.size;
    const Vector3 p(b.position.x + (s.x < 0 ? s.x : 0), b.position.y + (s.y < 0 ? s.y : 0),
                    b.position.z + (s.z < 0 ? s.z : 0));
    r_ret = AABB(p, s.abs());
}

void aabb_get_center(Variant& r_ret, Variant& p_self, const Variant**) {
    const AABB b = receiver<AABB>(p_self);
    r_ret = b.position + b.size * 0.5f;
}

void aabb_has_no_area(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector3 s = receiver<AABB>(p_self).size;
    r_ret = s.x <= 0 || s.y <= 0 || s.z <= 0;
}

void aabb_has_no_surface(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector3 s = receiver<AABB>(p_self).size;
    r_ret = s.x <= 0 && s.y <= 0 && s.z <= 0;
}

// Points on the faces belong to the box.
void aabb_has_point(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const AABB b = receiver<AABB>(p_self);
    const Vector3 point = *p_args[0];
    const Vector3 e = b.position + b.size;
    const Vector3 p = b.position;
    r_ret = !(point.x < p.x || point.y < p.y || point.z < p.z || point.x > e.x || point.y > e.y || point.z > e.z);
}

// Boxes that only touch do not intersect.
void aabb_intersects(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const AABB b = receiver<AABB>(p_self);
    const AABB with = *p_args[0];
    const Vector3 e = b.position + b.size;
    const Vector3 f = with.position + with.size;
    bool overlap = true;
    for (int i = 0; i < 3 && overlap; i++) {
        if (b.position[i] >= f[i] || with.position[i] >= e[i]) overlap = false;
    }
    r_ret = overlap;
}

// The other box's start faces may lie on this box's, its end faces must lie
// strictly inside.
void aabb_encloses(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const AABB b = receiver<AABB>(p_self);
    const AABB with = *p_args[0];
    const Vector3 e = b.position + b.size;
    const Vector3 f = with.position + with.size;
    bool inside = true;
    for (int i = 0; i < 3 && inside; i++) {
        inside = with.position[i] >= b.position[i] && e[i] > f[i];
    }
    r_ret = inside;
}

void aabb_intersects_segment(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector3 from = *p_args[0];
    const Vector3 to = *p_args[1];
    r_ret = receiver<AABB>(p_self).intersects_segment(from, to, nullptr, nullptr);
}

// On each axis the start when the direction is positive, the end otherwise:
// for a box of positive size the corner farthest against the direction.
void aabb_get_support(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const AABB b = receiver<AABB>(p_self);
    const Vector3 dir = *p_args[0];
    const Vector3 half = b.size * 0.5f;
    const Vector3 c = b.position + half;
    r_ret = Vector3(dir.x > 0 ? c.x - half.x : c.x + half.x, dir.y > 0 ? c.y - half.y : c.y + half.y,
                    dir.z > 0 ? c.z - half.z : c.z + half.z);
}

void aabb_get_longest_axis_size(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector3 s = receiver<AABB>(p_self).size;
    real_t m = s.x;
    if (s.y > m) m = s.y;
    if (s.z > m) m = s.z;
    store(r_ret, m);
}

void aabb_get_shortest_axis_size(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector3 s = receiver<AABB>(p_self).size;
    real_t m = s.x;
    if (s.y < m) m = s.y;
    if (s.z < m) m = s.z;
    store(r_ret, m);
}

void aabb_get_endpoint(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const int idx = *p_args[0];
    // Read unsigned, so that negative indices fail as well.
    if (uint32_t(idx) > 7) {
        _err_print_error("get_endpoint", "core/math/aabb", __LINE__, "Method failed. Returning: Vector3()");
        r_ret = Vector3();
        return;
    }
    r_ret = receiver<AABB>(p_self).get_endpoint(idx);
}

} // namespace

void register_aabb_methods() {
    using V = Variant;
    MethodTable m(V::AABB);
    m.add("abs", aabb_abs, V::AABB);
    m.add("get_area", bind<&AABB::get_area>, V::REAL);
    m.add("get_center", aabb_get_center, V::VECTOR3);
    m.add("has_no_area", aabb_has_no_area, V::BOOL);
    m.add("has_no_surface", aabb_has_no_surface, V::BOOL);
    m.add("has_point", aabb_has_point, V::BOOL, {{"point", V::VECTOR3}});
    m.add("is_equal_approx", bind<&AABB::is_equal_approx>, V::BOOL, {{"aabb", V::AABB}});
    m.add("intersects", aabb_intersects, V::BOOL, {{"with", V::AABB}});
    m.add("encloses", aabb_encloses, V::BOOL, {{"with", V::AABB}});
    m.add("intersects_plane", bind<&AABB::intersects_plane>, V::BOOL, {{"plane", V::PLANE}});
    m.add("intersects_segment", aabb_intersects_segment, V::BOOL, {{"from", V::VECTOR3}, {"to", V::VECTOR3}});
    m.add("intersection", bind<&AABB::intersection>, V::AABB, {{"with", V::AABB}});
    m.add("merge", bind<&AABB::merge>, V::AABB, {{"with", V::AABB}});
    m.add("expand", bind<&AABB::expand>, V::AABB, {{"to_point", V::VECTOR3}});
    m.add("grow", bind<&AABB::grow>, V::AABB, {{"by", V::REAL}});
    m.add("get_support", aabb_get_support, V::VECTOR3, {{"dir", V::VECTOR3}});
    m.add("get_longest_axis", bind<&AABB::get_longest_axis>, V::VECTOR3);
    m.add("get_longest_axis_index", bind<&AABB::get_longest_axis_index>, V::INT);
    m.add("get_longest_axis_size", aabb_get_longest_axis_size, V::REAL);
    m.add("get_shortest_axis", bind<&AABB::get_shortest_axis>, V::VECTOR3);
    m.add("get_shortest_axis_index", bind<&AABB::get_shortest_axis_index>, V::INT);
    m.add("get_shortest_axis_size", aabb_get_shortest_axis_size, V::REAL);
    m.add("get_endpoint", aabb_get_endpoint, V::VECTOR3, {{"idx", V::INT}});
}

} // namespace variant_call
