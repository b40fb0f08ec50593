#include "core/math/aabb.h"

#include "core/error_macros.h"
#include "core/ustring.h"
#include "core/vector.h"

#include <utility>

namespace {

Vector3 vmin(const Vector3& a, const Vector3& b) {
    return Vector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

Vector3 vmax(const Vector3& a, const Vector3& b) {
    return Vector3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Ray slabs start out this far; a parameter beyond it counts as no limit.
constexpr real_t RAY_FAR = 1e20f;

} // namespace

bool AABB::is_equal_approx(const AABB& p_aabb) const {
    return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
}

bool AABB::create_from_points(const Vector<Vector3>& p_points) {
    if (p_points.size() == 0) return false;
    Vector3 begin = p_points[0];
    Vector3 end = begin;
    for (int i = 1; i < p_points.size(); i++) {
        begin = vmin(begin, p_points[i]);
        end = vmax(end, p_points[i]);
    }
    position = begin;
    size = end - begin;
    return true;
}

void AABB::merge_with(const AABB& p_aabb) {
    Vector3 begin = vmin(position, p_aabb.position);
    Vector3 end = vmax(get_end(), p_aabb.get_end());
    position = begin;
    size = end - begin;
}

AABB AABB::merge(const AABB& p_aabb) const {
    AABB b = *this;
    b.merge_with(p_aabb);
    return b;
}

void AABB::expand_to(const Vector3& p_point) {
    Vector3 begin = vmin(position, p_point);
    Vector3 end = vmax(get_end(), p_point);
    position = begin;
    size = end - begin;
}

AABB AABB::expand(const Vector3& p_point) const {
    AABB b = *this;
    b.expand_to(p_point);
    return b;
}

AABB AABB::grow(real_t p_by) const {
    AABB b = *this;
    b.position -= Vector3(p_by, p_by, p_by);
    b.size += Vector3(p_by, p_by, p_by) * 2.0f;
    return b;
}

AABB AABB::intersection(const AABB& p_aabb) const {
    Vector3 src_min = position, src_max = get_end();
    Vector3 dst_min = p_aabb.position, dst_max = p_aabb.get_end();
    for (int i = 0; i < 3; i++) {
        if (src_min[i] > dst_max[i] || src_max[i] < dst_min[i]) return AABB();
    }
    Vector3 begin = vmax(src_min, dst_min);
    Vector3 end = vmin(src_max, dst_max);
    return AABB(begin, end - begin);
}

bool AABB::intersects_segment(const Vector3& p_from, const Vector3& p_to, Vector3* r_pos,
                              Vector3* r_normal) const {
    real_t min = 0, max = 1;
    int axis = 0;
    real_t sign = 0;
    for (int i = 0; i < 3; i++) {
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
        Vector3 normal;
        normal[axis] = sign;
        *r_normal = normal;
    }
    if (r_pos) *r_pos = p_from + (p_to - p_from) * min;
    return true;
}

bool AABB::intersects_ray(const Vector3& p_from, const Vector3& p_dir, Vector3* r_pos,
                          Vector3* r_normal) const {
    Vector3 end = get_end();
    real_t near = -RAY_FAR;
    real_t far = RAY_FAR;
    int axis = -1;
    for (int i = 0; i < 3; i++) {
        if (p_dir[i] == 0) {
            if (p_from[i] < position[i] || p_from[i] > end[i]) return false;
            continue;
        }
        real_t c1 = (position[i] - p_from[i]) / p_dir[i];
        real_t c2 = (end[i] - p_from[i]) / p_dir[i];
        if (c1 > c2) std::swap(c1, c2);
        if (c1 > near) {
            near = c1;
            axis = i;
        }
        if (c2 < far) far = c2;
        if (near > far || far < 0) return false;
    }
    bool starts_inside = axis < 0 || near < 0;
    if (r_pos) *r_pos = starts_inside ? p_from : p_from + p_dir * near;
    if (r_normal) {
        Vector3 normal;
        if (!starts_inside) normal[axis] = p_dir[axis] > 0 ? -1.0f : 1.0f;
        *r_normal = normal;
    }
    return true;
}

Vector3 AABB::get_endpoint(int p_point) const {
    // Bit 2 picks x, bit 1 y, bit 0 z: 0 is the begin corner, 7 the end.
    Vector3 end = get_end();
    return Vector3(p_point & 4 ? end.x : position.x, p_point & 2 ? end.y : position.y,
                   p_point & 1 ? end.z : position.z);
}

bool AABB::intersects_plane(const Plane& p_plane) const {
    bool over = false, under = false;
    for (int i = 0; i < 8; i++) {
        if (p_plane.distance_to(get_endpoint(i)) > 0)
            over = true;
        else
            under = true;
    }
    return under && over;
}

Vector3 AABB::get_longest_axis() const {
    Vector3 axis(1, 0, 0);
    real_t max_size = size.x;
    if (size.y > max_size) {
        axis = Vector3(0, 1, 0);
        max_size = size.y;
    }
    if (size.z > max_size) axis = Vector3(0, 0, 1);
    return axis;
}

int AABB::get_longest_axis_index() const {
    int axis = 0;
    real_t max_size = size.x;
    if (size.y > max_size) {
        axis = 1;
        max_size = size.y;
    }
    if (size.z > max_size) axis = 2;
    return axis;
}

Vector3 AABB::get_shortest_axis() const {
    Vector3 axis(1, 0, 0);
    real_t min_size = size.x;
    if (size.y < min_size) {
        axis = Vector3(0, 1, 0);
        min_size = size.y;
    }
    if (size.z < min_size) axis = Vector3(0, 0, 1);
    return axis;
}

int AABB::get_shortest_axis_index() const {
    int axis = 0;
    real_t min_size = size.x;
    if (size.y < min_size) {
        axis = 1;
        min_size = size.y;
    }
    if (size.z < min_size) axis = 2;
    return axis;
}

void AABB::get_edge(int p_edge, Vector3& r_from, Vector3& r_to) const {
    ERR_FAIL_INDEX(p_edge, 12);
    const Vector3 b = position;
    const Vector3 e = get_end();
    switch (p_edge) {
    case 0:
        r_from = Vector3(e.x, b.y, b.z), r_to = Vector3(b.x, b.y, b.z);
        break;
    case 1:
        r_from = Vector3(e.x, b.y, e.z), r_to = Vector3(e.x, b.y, b.z);
        break;
    case 2:
        r_from = Vector3(b.x, b.y, e.z), r_to = Vector3(e.x, b.y, e.z);
        break;
    case 3:
        r_from = Vector3(b.x, b.y, b.z), r_to = Vector3(b.x, b.y, e.z);
        break;
    case 4:
        r_from = Vector3(b.x, e.y, b.z), r_to = Vector3(e.x, e.y, b.z);
        break;
    case 5:
        r_from = Vector3(e.x, e.y, b.z), r_to = Vector3(e.x, e.y, e.z);
        break;
    case 6:
        r_from = Vector3(e.x, e.y, e.z), r_to = Vector3(b.x, e.y, e.z);
        break;
    case 7:
        r_from = Vector3(b.x, e.y, e.z), r_to = Vector3(b.x, e.y, b.z);
        break;
    case 8:
        r_from = Vector3(b.x, b.y, e.z), r_to = Vector3(b.x, e.y, e.z);
        break;
    case 9:
        r_from = Vector3(b.x, b.y, b.z), r_to = Vector3(b.x, e.y, b.z);
        break;
    case 10:
        r_from = Vector3(e.x, b.y, b.z), r_to = Vector3(e.x, e.y, b.z);
        break;
    case 11:
        r_from = Vector3(e.x, b.y, e.z), r_to = Vector3(e.x, e.y, e.z);
        break;
    }
}

AABB::operator String() const {
    return String(position) + " - " + String(size);
}
