#pragma once

#include "core/math/plane.h"
#include "core/math/vector3.h"

class String;
template <class T> class Vector;

// An axis-aligned box spanning position to position + size. The empty box
// that some operations return has all six components 0.
struct AABB {
    Vector3 position;
    Vector3 size;

    constexpr AABB() = default;
    constexpr AABB(const Vector3& p_pos, const Vector3& p_size) : position(p_pos), size(p_size) {}

    const Vector3& get_position() const { return position; }
    void set_position(const Vector3& p_pos) { position = p_pos; }
    const Vector3& get_size() const { return size; }
    void set_size(const Vector3& p_size) { size = p_size; }
    Vector3 get_end() const { return position + size; }

    // The volume.
    real_t get_area() const { return size.x * size.y * size.z; }
    bool has_no_area() const { return size.x <= 0 || size.y <= 0 || size.z <= 0; }
    bool has_no_surface() const { return size.x <= 0 && size.y <= 0 && size.z <= 0; }

    bool has_point(const Vector3& p_point) const {
        Vector3 end = get_end();
        return p_point.x >= position.x && p_point.y >= position.y && p_point.z >= position.z &&
               p_point.x <= end.x && p_point.y <= end.y && p_point.z <= end.z;
    }
    // Boxes that only touch do not intersect.
    bool intersects(const AABB& p_aabb) const {
        Vector3 end = get_end(), other_end = p_aabb.get_end();
        for (int i = 0; i < 3; i++) {
            if (position[i] >= other_end[i] || end[i] <= p_aabb.position[i]) return false;
        }
        return true;
    }
    bool encloses(const AABB& p_aabb) const {
        Vector3 end = get_end(), other_end = p_aabb.get_end();
        for (int i = 0; i < 3; i++) {
            if (position[i] > p_aabb.position[i] || end[i] < other_end[i]) return false;
        }
        return true;
    }

    bool operator==(const AABB& p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
    bool operator!=(const AABB& p_aabb) const { return !(*this == p_aabb); }
    bool is_equal_approx(const AABB& p_aabb) const;

    // False, and the box unchanged, for an empty list.
    bool create_from_points(const Vector<Vector3>& p_points);
    void merge_with(const AABB& p_aabb);
    AABB merge(const AABB& p_aabb) const;
    AABB expand(const Vector3& p_point) const;
    void expand_to(const Vector3& p_point);
    AABB grow(real_t p_by) const;
    // The overlap; boxes that only touch give a box of zero size on that
    // axis, separated boxes the empty box.
    AABB intersection(const AABB& p_aabb) const;
    // Clips the segment against the box; touching counts as crossing.
    bool intersects_segment(const Vector3& p_from, const Vector3& p_to, Vector3* r_pos = nullptr,
                            Vector3* r_normal = nullptr) const;
    // A slab test without a length limit. The outputs, when asked for, are
    // the entry point and the normal of the entered face, opposing the
    // direction; a ray starting inside gives its origin and a zero normal.
    bool intersects_ray(const Vector3& p_from, const Vector3& p_dir, Vector3* r_pos = nullptr,
                        Vector3* r_normal = nullptr) const;
    // Corners on both sides; a corner exactly on the plane counts as below.
    bool intersects_plane(const Plane& p_plane) const;

    Vector3 get_longest_axis() const;
    int get_longest_axis_index() const;
    Vector3 get_shortest_axis() const;
    int get_shortest_axis_index() const;
    // Edges 0-3 run around the bottom face, 4-7 around the top, 8-11 are
    // the vertical ones. An index outside 0..11 is reported and ignored.
    void get_edge(int p_edge, Vector3& r_from, Vector3& r_to) const;
    Vector3 get_endpoint(int p_point) const;

    operator String() const;
};
