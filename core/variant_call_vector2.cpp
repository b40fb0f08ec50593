// The built-in methods of Vector2 and Rect2. Most Vector2 methods forward to
// the vector's own operation; the rectangle methods compute their result
// here, with the comparisons written exactly as scripts rely on them (a NaN
// coordinate fails every test it takes part in). None changes the receiver.

#include "core/variant_call.h"

namespace variant_call {

namespace {

void vector2_direction_to(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    Vector2 v = p_args[0]->operator Vector2() - receiver<Vector2>(p_self);
    v.normalize();
    r_ret = v;
}

void vector2_linear_interpolate(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector2 p = receiver<Vector2>(p_self);
    const Vector2 to = *p_args[0];
    const real_t weight = *p_args[1];
    r_ret = Vector2(p.x + (to.x - p.x) * weight, p.y + (to.y - p.y) * weight);
}

// Turns this vector toward the other by the weighted angle between them; the
// length stays that of this vector.
void vector2_slerp(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Vector2 p = receiver<Vector2>(p_self);
    const Vector2 to = *p_args[0];
    const real_t weight = *p_args[1];
    const real_t angle = p.angle_to(to);
    r_ret = p.rotated(angle * weight);
}

void vector2_tangent(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector2 p = receiver<Vector2>(p_self);
    r_ret = Vector2(p.y, -p.x);
}

void vector2_aspect(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector2 p = receiver<Vector2>(p_self);
    store(r_ret, p.x / p.y);
}

void vector2_abs(Variant& r_ret, Variant& p_self, const Variant**) {
    const Vector2 p = receiver<Vector2>(p_self);
    r_ret = Vector2(Math::abs(p.x), Math::abs(p.y));
}

// --- Rect2 --------------------------------------------------------------------

void rect2_get_area(Variant& r_ret, Variant& p_self, const Variant**) {
    const Rect2 r = receiver<Rect2>(p_self);
    store(r_ret, r.size.x * r.size.y);
}

void rect2_get_center(Variant& r_ret, Variant& p_self, const Variant**) {
    const Rect2 r = receiver<Rect2>(p_self);
    r_ret = Vector2(r.position.x + r.size.x * 0.5f, r.position.y + r.size.y * 0.5f);
}

void rect2_has_no_area(Variant& r_ret, Variant& p_self, const Variant**) {
    const Rect2 r = receiver<Rect2>(p_self);
    r_ret = r.size.x <= 0 || r.size.y <= 0;
}

// The position edges belong to the rectangle, the end edges do not.
void rect2_has_point(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const Vector2 point = *p_args[0];
    bool inside;
    if (r.position.x > point.x) {
        inside = false;
    } else if (r.position.y > point.y) {
        inside = false;
    } else if (point.x >= r.position.x + r.size.x) {
        inside = false;
    } else {
        inside = point.y < r.position.y + r.size.y;
    }
    r_ret = inside;
}

bool rect2_overlaps(const Rect2& p_a, const Rect2& p_b, bool p_include_borders) {
    const Vector2 a_end = p_a.position + p_a.size;
    const Vector2 b_end = p_b.position + p_b.size;
    if (p_include_borders) {
        if (p_a.position.x > b_end.x || p_b.position.x > a_end.x || p_a.position.y > b_end.y) return false;
        return p_b.position.y <= a_end.y;
    }
    if (p_a.position.x >= b_end.x || p_b.position.x >= a_end.x || p_a.position.y >= b_end.y) return false;
    return p_b.position.y < a_end.y;
}

void rect2_intersects(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 b = *p_args[0];
    const bool include_borders = *p_args[1];
    r_ret = rect2_overlaps(receiver<Rect2>(p_self), b, include_borders);
}

void rect2_encloses(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const Rect2 b = *p_args[0];
    const Vector2 end = r.position + r.size;
    const Vector2 b_end = b.position + b.size;
    r_ret = b.position.x >= r.position.x && b.position.y >= r.position.y && b_end.x <= end.x && b_end.y <= end.y;
}

real_t rect2_min(real_t p_a, real_t p_b) {
    return p_a < p_b ? p_a : p_b;
}

real_t rect2_max(real_t p_a, real_t p_b) {
    return p_a > p_b ? p_a : p_b;
}

void rect2_clip(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const Rect2 b = *p_args[0];
    if (!rect2_overlaps(r, b, false)) {
        r_ret = Rect2();
        return;
    }
    const Vector2 end = r.position + r.size;
    const Vector2 b_end = b.position + b.size;
    const Vector2 pos(rect2_max(b.position.x, r.position.x), rect2_max(b.position.y, r.position.y));
    r_ret = Rect2(pos, Vector2(rect2_min(b_end.x, end.x) - pos.x, rect2_min(b_end.y, end.y) - pos.y));
}

void rect2_merge(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const Rect2 b = *p_args[0];
    const Vector2 end = r.position + r.size;
    const Vector2 b_end = b.position + b.size;
    const Vector2 pos(rect2_min(b.position.x, r.position.x), rect2_min(b.position.y, r.position.y));
    r_ret = Rect2(pos, Vector2(rect2_max(b_end.x, end.x) - pos.x, rect2_max(b_end.y, end.y) - pos.y));
}

void rect2_expand(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const Vector2 to = *p_args[0];
    const Vector2 end = r.position + r.size;
    const Vector2 pos(rect2_min(to.x, r.position.x), rect2_min(to.y, r.position.y));
    r_ret = Rect2(pos, Vector2(rect2_max(to.x, end.x) - pos.x, rect2_max(to.y, end.y) - pos.y));
}

void rect2_grow(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const real_t by = *p_args[0];
    r_ret = Rect2(r.position.x - by, r.position.y - by, r.size.x + 2 * by, r.size.y + 2 * by);
}

void rect2_grow_margin(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    Rect2 r = receiver<Rect2>(p_self);
    const int margin = *p_args[0];
    const real_t by = *p_args[1];
    switch (margin) {
        case MARGIN_LEFT:
            r.position.x -= by;
            r.size.x += by;
            break;
        case MARGIN_TOP:
            r.position.y -= by;
            r.size.y += by;
            break;
        case MARGIN_RIGHT: r.size.x += by; break;
        case MARGIN_BOTTOM: r.size.y += by; break;
        default: break; // any other side leaves the rectangle as it is
    }
    r_ret = r;
}

void rect2_grow_individual(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Rect2 r = receiver<Rect2>(p_self);
    const real_t left = *p_args[0];
    const real_t top = *p_args[1];
    const real_t right = *p_args[2];
    const real_t bottom = *p_args[3];
    r_ret = Rect2(r.position.x - left, r.position.y - top, r.size.x + (right + left), r.size.y + (bottom + top));
}

void rect2_abs(Variant& r_ret, Variant& p_self, const Variant**) {
    const Rect2 r = receiver<Rect2>(p_self);
    r_ret = Rect2(r.position.x + rect2_min(r.size.x, 0), r.position.y + rect2_min(r.size.y, 0), Math::abs(r.size.x),
                  Math::abs(r.size.y));
}

void register_vector2_table() {
    using V = Variant;
    MethodTable m(V::VECTOR2);
    m.add("angle", bind<&Vector2::angle>, V::REAL);
    m.add("angle_to", bind<&Vector2::angle_to>, V::REAL, {{"to", V::VECTOR2}});
    m.add("angle_to_point", bind<&Vector2::angle_to_point>, V::REAL, {{"to", V::VECTOR2}});
    m.add("direction_to", vector2_direction_to, V::VECTOR2, {{"b", V::VECTOR2}});
    m.add("distance_to", bind<&Vector2::distance_to>, V::REAL, {{"to", V::VECTOR2}});
    m.add("distance_squared_to", bind<&Vector2::distance_squared_to>, V::REAL, {{"to", V::VECTOR2}});
    m.add("length", bind<&Vector2::length>, V::REAL);
    m.add("length_squared", bind<&Vector2::length_squared>, V::REAL);
    m.add("normalized", bind<&Vector2::normalized>, V::VECTOR2);
    m.add("is_normalized", bind<&Vector2::is_normalized>, V::BOOL);
    m.add("is_equal_approx", bind<&Vector2::is_equal_approx>, V::BOOL, {{"v", V::VECTOR2}});
    m.add("posmod", bind<&Vector2::posmod>, V::VECTOR2, {{"mod", V::REAL}});
    m.add("posmodv", bind<&Vector2::posmodv>, V::VECTOR2, {{"modv", V::VECTOR2}});
    m.add("project", bind<&Vector2::project>, V::VECTOR2, {{"b", V::VECTOR2}});
    m.add("linear_interpolate", vector2_linear_interpolate, V::VECTOR2, {{"to", V::VECTOR2}, {"weight", V::REAL}});
    m.add("slerp", vector2_slerp, V::VECTOR2, {{"to", V::VECTOR2}, {"weight", V::REAL}});
    m.add("cubic_interpolate", bind<&Vector2::cubic_interpolate>, V::VECTOR2,
          {{"b", V::VECTOR2}, {"pre_a", V::VECTOR2}, {"post_b", V::VECTOR2}, {"weight", V::REAL}});
    m.add("move_toward", bind<&Vector2::move_toward>, V::VECTOR2, {{"to", V::VECTOR2}, {"delta", V::REAL}});
    m.add("rotated", bind<&Vector2::rotated>, V::VECTOR2, {{"angle", V::REAL}});
    m.add("tangent", vector2_tangent, V::VECTOR2);
    m.add("floor", bind<&Vector2::floor>, V::VECTOR2);
    m.add("ceil", bind<&Vector2::ceil>, V::VECTOR2);
    m.add("round", bind<&Vector2::round>, V::VECTOR2);
    m.add("snapped", bind<&Vector2::snapped>, V::VECTOR2, {{"by", V::VECTOR2}});
    m.add("aspect", vector2_aspect, V::REAL);
    m.add("dot", bind<&Vector2::dot>, V::REAL, {{"with", V::VECTOR2}});
    m.add("slide", bind<&Vector2::slide>, V::VECTOR2, {{"n", V::VECTOR2}});
    m.add("bounce", bind<&Vector2::bounce>, V::VECTOR2, {{"n", V::VECTOR2}});
    m.add("reflect", bind<&Vector2::reflect>, V::VECTOR2, {{"n", V::VECTOR2}});
    m.add("cross", bind<&Vector2::cross>, V::REAL, {{"with", V::VECTOR2}});
    m.add("abs", vector2_abs, V::VECTOR2);
    m.add("clamped", bind<&Vector2::clamped>, V::VECTOR2, {{"length", V::REAL}});
    m.add("limit_length", bind<&Vector2::limit_length>, V::VECTOR2, {{"length", V::REAL}}, varray(1.0));
    m.add("sign", bind<&Vector2::sign>, V::VECTOR2);
}

void register_rect2_table() {
    using V = Variant;
    MethodTable m(V::RECT2);
    m.add("get_area", rect2_get_area, V::REAL);
    m.add("get_center", rect2_get_center, V::VECTOR2);
    m.add("has_no_area", rect2_has_no_area, V::BOOL);
    m.add("has_point", rect2_has_point, V::BOOL, {{"point", V::VECTOR2}});
    m.add("is_equal_approx", bind<&Rect2::is_equal_approx>, V::BOOL, {{"rect", V::RECT2}});
    m.add("intersects", rect2_intersects, V::BOOL, {{"b", V::RECT2}, {"include_borders", V::BOOL}}, varray(false));
    m.add("encloses", rect2_encloses, V::BOOL, {{"b", V::RECT2}});
    m.add("clip", rect2_clip, V::RECT2, {{"b", V::RECT2}});
    m.add("merge", rect2_merge, V::RECT2, {{"b", V::RECT2}});
    m.add("expand", rect2_expand, V::RECT2, {{"to", V::VECTOR2}});
    m.add("grow", rect2_grow, V::RECT2, {{"by", V::REAL}});
    m.add("grow_margin", rect2_grow_margin, V::RECT2, {{"margin", V::INT}, {"by", V::REAL}});
    m.add("grow_individual", rect2_grow_individual, V::RECT2,
          {{"left", V::REAL}, {"top", V::REAL}, {"right", V::REAL}, {" bottom", V::REAL}});
    m.add("abs", rect2_abs, V::RECT2);
}

} // namespace

void register_vector2_methods() {
    register_vector2_table();
    register_rect2_table();
}

} // namespace variant_call
