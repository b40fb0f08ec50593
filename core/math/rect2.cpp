#include "core/math/rect2.h"

#include "core/math/transform_2d.h"
#include "core/ustring.h"

bool Rect2::is_equal_approx(const Rect2& p_rect) const {
    return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::intersects_segment(const Point2& p_from, const Point2& p_to, Point2* r_pos,
                               Point2* r_normal) const {
    real_t min = 0, max = 1;
    int axis = 0;
    real_t sign = 0;
    for (int i = 0; i < 2; i++) {
        real_t seg_from = p_from[i];
        real_t seg_to = p_to[i];
        real_t box_begin = position[i];
        real_t box_end = box_begin + size[i];
        real_t cmin, cmax, csign;
        if (seg_from < seg_to) {
            if (seg_from > box_end || seg_to < box_begin) return false;
            real_t length = seg_to - seg_from;
            cmin = seg_from < box_begin ? (box_begin - seg_from) / length : 0;
            cmax = seg_to > box_end ? (box_end - seg_from) / length : 1;
            csign = -1.0f;
        } else {
            // Includes a segment that does not move along this axis; the
            // range checks above rule out a division by its zero length.
            if (seg_to > box_end || seg_from < box_begin) return false;
            real_t length = seg_to - seg_from;
            cmin = seg_from > box_end ? (box_end - seg_from) / length : 0;
            cmax = seg_to < box_begin ? (box_begin - seg_from) / length : 1;
            csign = 1.0f;
        }
        if (cmin > min) {
            min = cmin;
            axis = i;
            sign = csign;
        }
        if (cmax < max) max = cmax;
        if (max < min) return false;
    }
    if (r_normal) {
        Vector2 normal;
        normal[axis] = sign;
        *r_normal = normal;
    }
    if (r_pos) *r_pos = p_from + (p_to - p_from) * min;
    return true;
}

namespace {

struct Extent {
    real_t min, max;
};

Extent project(const Vector2& p_axis, const Vector2 (&p_points)[4]) {
    Extent e{p_axis.dot(p_points[0]), p_axis.dot(p_points[0])};
    for (int i = 1; i < 4; i++) {
        real_t d = p_axis.dot(p_points[i]);
        if (d < e.min) e.min = d;
        if (d > e.max) e.max = d;
    }
    return e;
}

} // namespace

bool Rect2::intersects_transformed(const Transform2D& p_xform, const Rect2& p_rect) const {
    const Vector2 b[4] = {
        p_xform.xform(p_rect.position),
        p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
        p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
        p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
    };

    // This rectangle's own axes: some corner of B must lie strictly inside
    // each of the four bounds.
    bool any = false;
    for (const Vector2& p : b) any = any || p.y > position.y;
    if (!any) return false;
    any = false;
    for (const Vector2& p : b) any = any || p.y < position.y + size.y;
    if (!any) return false;
    any = false;
    for (const Vector2& p : b) any = any || p.x > position.x;
    if (!any) return false;
    any = false;
    for (const Vector2& p : b) any = any || p.x < position.x + size.x;
    if (!any) return false;

    // B's axes, as stored (not normalized).
    Vector2 end = get_end();
    const Vector2 a[4] = {position, Vector2(end.x, position.y), Vector2(position.x, end.y), end};
    for (int i = 0; i < 2; i++) {
        Extent ea = project(p_xform.elements[i], a);
        Extent eb = project(p_xform.elements[i], b);
        if (ea.min > eb.max || eb.min > ea.max) return false;
    }
    return true;
}

Rect2::operator String() const {
    return String(position) + " - " + String(size);
}

Rect2i::operator String() const {
    return String(position) + " - " + String(size);
}
