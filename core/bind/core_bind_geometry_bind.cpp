// The script geometry singleton's registration: its methods in the order
// scripts list them, with their defaults, and its constants.

#include "core/bind/core_bind_geometry.h"

#include "core/class_db.h"

void _Geometry::_bind_methods() {
    typedef _Geometry C;
    ClassDB::bind_method("build_box_planes", &C::build_box_planes);
    ClassDB::bind_method("build_cylinder_planes", &C::build_cylinder_planes, Vector3::AXIS_Z);
    ClassDB::bind_method("build_capsule_planes", &C::build_capsule_planes, Vector3::AXIS_Z);
    ClassDB::bind_method("is_point_in_circle", &C::is_point_in_circle);
    ClassDB::bind_method("segment_intersects_circle", &C::segment_intersects_circle);
    ClassDB::bind_method("segment_intersects_segment_2d", &C::segment_intersects_segment_2d);
    ClassDB::bind_method("line_intersects_line_2d", &C::line_intersects_line_2d);
    ClassDB::bind_method("get_closest_points_between_segments_2d",
                         &C::get_closest_points_between_segments_2d);
    ClassDB::bind_method("get_closest_points_between_segments", &C::get_closest_points_between_segments);
    ClassDB::bind_method("get_closest_point_to_segment_2d", &C::get_closest_point_to_segment_2d);
    ClassDB::bind_method("get_closest_point_to_segment", &C::get_closest_point_to_segment);
    ClassDB::bind_method("get_closest_point_to_segment_uncapped_2d",
                         &C::get_closest_point_to_segment_uncapped_2d);
    ClassDB::bind_method("get_closest_point_to_segment_uncapped", &C::get_closest_point_to_segment_uncapped);
    ClassDB::bind_method("get_uv84_normal_bit", &C::get_uv84_normal_bit);
    ClassDB::bind_method("ray_intersects_triangle", &C::ray_intersects_triangle);
    ClassDB::bind_method("segment_intersects_triangle", &C::segment_intersects_triangle);
    ClassDB::bind_method("segment_intersects_sphere", &C::segment_intersects_sphere);
    ClassDB::bind_method("segment_intersects_cylinder", &C::segment_intersects_cylinder);
    ClassDB::bind_method("segment_intersects_convex", &C::segment_intersects_convex);
    ClassDB::bind_method("point_is_inside_triangle", &C::point_is_inside_triangle);
    ClassDB::bind_method("is_polygon_clockwise", &C::is_polygon_clockwise);
    ClassDB::bind_method("is_point_in_polygon", &C::is_point_in_polygon);
    ClassDB::bind_method("triangulate_polygon", &C::triangulate_polygon);
    ClassDB::bind_method("triangulate_delaunay_2d", &C::triangulate_delaunay_2d);
    ClassDB::bind_method("convex_hull_2d", &C::convex_hull_2d);
    ClassDB::bind_method("clip_polygon", &C::clip_polygon);
    ClassDB::bind_method("merge_polygons_2d", &C::merge_polygons_2d);
    ClassDB::bind_method("clip_polygons_2d", &C::clip_polygons_2d);
    ClassDB::bind_method("intersect_polygons_2d", &C::intersect_polygons_2d);
    ClassDB::bind_method("exclude_polygons_2d", &C::exclude_polygons_2d);
    ClassDB::bind_method("clip_polyline_with_polygon_2d", &C::clip_polyline_with_polygon_2d);
    ClassDB::bind_method("intersect_polyline_with_polygon_2d", &C::intersect_polyline_with_polygon_2d);
    ClassDB::bind_method("offset_polygon_2d", &C::offset_polygon_2d, JOIN_SQUARE);
    ClassDB::bind_method("offset_polyline_2d", &C::offset_polyline_2d, JOIN_SQUARE, END_SQUARE);
    ClassDB::bind_method("make_atlas", &C::make_atlas);

    BIND_CONSTANT(OPERATION_UNION);
    BIND_CONSTANT(OPERATION_DIFFERENCE);
    BIND_CONSTANT(OPERATION_INTERSECTION);
    BIND_CONSTANT(OPERATION_XOR);
    BIND_CONSTANT(JOIN_SQUARE);
    BIND_CONSTANT(JOIN_ROUND);
    BIND_CONSTANT(JOIN_MITER);
    BIND_CONSTANT(END_POLYGON);
    BIND_CONSTANT(END_JOINED);
    BIND_CONSTANT(END_BUTT);
    BIND_CONSTANT(END_SQUARE);
    BIND_CONSTANT(END_ROUND);
}
