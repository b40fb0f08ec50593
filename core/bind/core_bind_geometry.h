#pragma once

// The geometry singleton scripts see as "Geometry": point, circle, line,
// segment, triangle and polygon tests computed here, and the engine's
// polygon operations, triangulations, hulls, plane sets and atlas packing
// with their results as script values.

#include "core/math/geometry.h"
#include "core/math/plane.h"
#include "core/object.h"
#include "core/pool_vector.h"
#include "core/type_info.h"

class _Geometry : public Object {
    ORVCLASS(_Geometry, Object);

    inline static _Geometry* singleton = nullptr;

protected:
    static void _bind_methods();

public:
    enum PolyBooleanOperation {
        OPERATION_UNION,
        OPERATION_DIFFERENCE,
        OPERATION_INTERSECTION,
        OPERATION_XOR,
    };
    enum PolyJoinType {
        JOIN_SQUARE,
        JOIN_ROUND,
        JOIN_MITER,
    };
    enum PolyEndType {
        END_POLYGON,
        END_JOINED,
        END_BUTT,
        END_SQUARE,
        END_ROUND,
    };

    static _Geometry* get_singleton() { return singleton; }

    // 3D plane sets, as arrays of Plane values.
    Array build_box_planes(const Vector3& p_extents);
    Array build_cylinder_planes(float p_radius, float p_height, int p_sides,
                                Vector3::Axis p_axis = Vector3::AXIS_Z);
    Array build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats,
                               Vector3::Axis p_axis = Vector3::AXIS_Z);

    // 2D tests.
    bool is_point_in_circle(const Vector2& p_point, const Vector2& p_circle_pos, float p_circle_radius);
    float segment_intersects_circle(const Vector2& p_from, const Vector2& p_to, const Vector2& p_circle_pos,
                                    float p_circle_radius);
    Variant segment_intersects_segment_2d(const Vector2& p_from_a, const Vector2& p_to_a,
                                          const Vector2& p_from_b, const Vector2& p_to_b);
    Variant line_intersects_line_2d(const Vector2& p_from_a, const Vector2& p_dir_a, const Vector2& p_from_b,
                                    const Vector2& p_dir_b);
    PoolVector<Vector2> get_closest_points_between_segments_2d(const Vector2& p1, const Vector2& q1,
                                                               const Vector2& p2, const Vector2& q2);
    Vector2 get_closest_point_to_segment_2d(const Vector2& p_point, const Vector2& p_a, const Vector2& p_b);
    Vector2 get_closest_point_to_segment_uncapped_2d(const Vector2& p_point, const Vector2& p_a,
                                                     const Vector2& p_b);
    bool point_is_inside_triangle(const Vector2& s, const Vector2& a, const Vector2& b,
                                  const Vector2& c) const;
    bool is_polygon_clockwise(const Vector<Vector2>& p_polygon);
    bool is_point_in_polygon(const Vector2& p_point, const Vector<Vector2>& p_polygon);
    Vector<int> triangulate_polygon(const Vector<Vector2>& p_polygon);
    Vector<int> triangulate_delaunay_2d(const Vector<Vector2>& p_points);
    Vector<Point2> convex_hull_2d(const Vector<Point2>& p_points);

    // 2D polygon operations: arrays of PoolVector2Array.
    Array merge_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b);
    Array clip_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b);
    Array intersect_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b);
    Array exclude_polygons_2d(const Vector<Vector2>& p_polygon_a, const Vector<Vector2>& p_polygon_b);
    Array clip_polyline_with_polygon_2d(const Vector<Vector2>& p_polyline, const Vector<Vector2>& p_polygon);
    Array intersect_polyline_with_polygon_2d(const Vector<Vector2>& p_polyline,
                                             const Vector<Vector2>& p_polygon);
    Array offset_polygon_2d(const Vector<Vector2>& p_polygon, float p_delta,
                            PolyJoinType p_join_type = JOIN_SQUARE);
    // END_POLYGON is refused: a polyline is not offset as a polygon.
    Array offset_polyline_2d(const Vector<Vector2>& p_polygon, float p_delta,
                             PolyJoinType p_join_type = JOIN_SQUARE, PolyEndType p_end_type = END_SQUARE);
    Dictionary make_atlas(const Vector<Size2>& p_rects);

    // 3D tests.
    int get_uv84_normal_bit(const Vector3& p_vector);
    Vector3 get_closest_point_to_segment(const Vector3& p_point, const Vector3& p_a, const Vector3& p_b);
    Vector3 get_closest_point_to_segment_uncapped(const Vector3& p_point, const Vector3& p_a,
                                                  const Vector3& p_b);
    // Always two finite points, also for parallel or zero-length segments.
    PoolVector<Vector3> get_closest_points_between_segments(const Vector3& p1, const Vector3& p2,
                                                            const Vector3& q1, const Vector3& q2);
    Variant ray_intersects_triangle(const Vector3& p_from, const Vector3& p_dir, const Vector3& p_v0,
                                    const Vector3& p_v1, const Vector3& p_v2);
    Variant segment_intersects_triangle(const Vector3& p_from, const Vector3& p_to, const Vector3& p_v0,
                                        const Vector3& p_v1, const Vector3& p_v2);
    PoolVector<Vector3> segment_intersects_sphere(const Vector3& p_from, const Vector3& p_to,
                                                  const Vector3& p_sphere_pos, float p_sphere_radius);
    PoolVector<Vector3> segment_intersects_cylinder(const Vector3& p_from, const Vector3& p_to,
                                                    float p_height, float p_radius);
    PoolVector<Vector3> segment_intersects_convex(const Vector3& p_from, const Vector3& p_to,
                                                  const Array& p_planes);
    Vector<Vector3> clip_polygon(const Vector<Vector3>& p_points, const Plane& p_plane);

    _Geometry();
    ~_Geometry() override;
};

VARIANT_ENUM_CAST(_Geometry::PolyJoinType)
VARIANT_ENUM_CAST(_Geometry::PolyEndType)
VARIANT_ENUM_CAST(Vector3::Axis)
