#include "core/math/geometry.h"
#include "core/math/math_funcs.h"
#include "core/math/polygon_partition.h"
#include "core/sort_array.h"

#include <polyclipping/clipper.hpp>

namespace {

// Five decimal places of fixed point in the clipping library.
constexpr real_t CLIPPER_SCALE = 100000.0f;
// Scaled coordinates are kept well inside the library's own range (about
// 4.6e18) so that offsets and joins computed from them cannot leave it.
constexpr real_t CLIPPER_MAX_COORDINATE = 1e15f;
// Round joins take about pi / acos(1 - 25000 / distance) steps per turn:
// beyond this distance (1e6 engine units) a single corner would need
// thousands of points more.
constexpr real_t CLIPPER_MAX_OFFSET = 1e11f;

struct WindingOrder {
    Vector2 center;
    bool operator()(const Vector2& a, const Vector2& b) const {
        const real_t dxa = a.x - center.x, dya = a.y - center.y;
        const real_t dxb = b.x - center.x, dyb = b.y - center.y;
        if (dxa >= 0 && dxb < 0) return true;
        if (dxa < 0 && dxb >= 0) return false;
        if (dxa == 0 && dxb == 0) {
            if (dya >= 0 || dyb >= 0) return a.y > b.y;
            return b.y > a.y;
        }
        const real_t det = dxa * dyb - dxb * dya;
        if (det < 0) return true;
        if (det > 0) return false;
        return dxa * dxa + dya * dya > dxb * dxb + dyb * dyb;
    }
};

// False (with a report) when a coordinate cannot become a library integer.
bool clipper_to_path(const Vector<Vector2>& p_points, ClipperLib::Path& r_path) {
    const Vector2* p = p_points.ptr();
    r_path.reserve(p_points.size());
    for (int i = 0; i < p_points.size(); i++) {
        const real_t x = p[i].x * CLIPPER_SCALE;
        const real_t y = p[i].y * CLIPPER_SCALE;
        ERR_FAIL_COND_V_MSG(!(Math::abs(x) <= CLIPPER_MAX_COORDINATE) || !(Math::abs(y) <= CLIPPER_MAX_COORDINATE),
                            false, "Polygon coordinates must be finite and within 1e10 of the origin.");
        r_path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(x), ClipperLib::cInt(y)));
    }
    return true;
}

Vector<Vector<Vector2>> clipper_from_paths(const ClipperLib::Paths& p_paths) {
    Vector<Vector<Vector2>> polypaths;
    if (polypaths.resize(int(p_paths.size())) != OK) return Vector<Vector<Vector2>>();
    Vector<Vector2>* out = polypaths.ptrw();
    for (size_t i = 0; i < p_paths.size(); i++) {
        const ClipperLib::Path& path = p_paths[i];
        if (out[i].resize(int(path.size())) != OK) return Vector<Vector<Vector2>>();
        Vector2* w = out[i].ptrw();
        for (size_t j = 0; j < path.size(); j++) {
            w[j] = Vector2(float(path[j].X) / CLIPPER_SCALE, float(path[j].Y) / CLIPPER_SCALE);
        }
    }
    return polypaths;
}

}  // namespace

void Geometry::sort_polygon_winding(Vector<Vector2>& r_points, bool p_clockwise) {
    const int n = r_points.size();
    if (n == 0) return;
    Vector2 sum;
    for (int i = 0; i < n; i++) sum += r_points[i];
    SortArray<Vector2, WindingOrder> sorter;
    sorter.compare.center = Vector2(sum.x / float(n), sum.y / float(n));
    sorter.sort(r_points.ptrw(), n);
    if (!p_clockwise) r_points.invert();
}

Vector<Vector<Vector2>> Geometry::decompose_polygon_in_convex(Vector<Vector2> p_polygon) {
    PolygonPartition::set_orientation(p_polygon, PolygonPartition::ORIENTATION_CCW);
    Vector<Vector<Vector2>> in_polys;
    in_polys.push_back(p_polygon);
    Vector<Vector<Vector2>> out_polys;
    ERR_FAIL_COND_V_MSG(!PolygonPartition::convex_partition_hm(in_polys, out_polys), Vector<Vector<Vector2>>(),
                        "Convex decomposing failed!");
    return out_polys;
}

Vector<Vector<Vector2>> Geometry::_polypaths_do_operation(PolyBooleanOperation p_op,
                                                          const Vector<Vector2>& p_polypath_a,
                                                          const Vector<Vector2>& p_polypath_b, bool p_is_a_open) {
    ClipperLib::ClipType op = ClipperLib::ctUnion;
    switch (p_op) {
        case OPERATION_UNION: op = ClipperLib::ctUnion; break;
        case OPERATION_DIFFERENCE: op = ClipperLib::ctDifference; break;
        case OPERATION_INTERSECTION: op = ClipperLib::ctIntersection; break;
        case OPERATION_XOR: op = ClipperLib::ctXor; break;
    }
    ClipperLib::Path path_a, path_b;
    if (!clipper_to_path(p_polypath_a, path_a) || !clipper_to_path(p_polypath_b, path_b)) {
        return Vector<Vector<Vector2>>();
    }
    ClipperLib::Paths paths;
    // The library reports trouble by throwing; nothing may leave the engine that way.
    try {
        ClipperLib::Clipper clp;
        clp.AddPath(path_a, ClipperLib::ptSubject, !p_is_a_open);
        clp.AddPath(path_b, ClipperLib::ptClip, true);
        if (p_is_a_open) {
            ClipperLib::PolyTree tree;
            clp.Execute(op, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
            ClipperLib::OpenPathsFromPolyTree(tree, paths);
        } else {
            clp.Execute(op, paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        }
    } catch (const std::exception& e) {
        ERR_FAIL_V_MSG(Vector<Vector<Vector2>>(), String("Polygon operation failed: ") + e.what());
    } catch (...) {
        ERR_FAIL_V_MSG(Vector<Vector<Vector2>>(), "Polygon operation failed.");
    }
    return clipper_from_paths(paths);
}

Vector<Vector<Vector2>> Geometry::_polypath_offset(const Vector<Vector2>& p_polypath, real_t p_delta,
                                                   PolyJoinType p_join_type, PolyEndType p_end_type) {
    ClipperLib::JoinType jt = ClipperLib::jtSquare;
    switch (p_join_type) {
        case JOIN_SQUARE: jt = ClipperLib::jtSquare; break;
        case JOIN_ROUND: jt = ClipperLib::jtRound; break;
        case JOIN_MITER: jt = ClipperLib::jtMiter; break;
    }
    ClipperLib::EndType et = ClipperLib::etClosedPolygon;
    switch (p_end_type) {
        case END_POLYGON: et = ClipperLib::etClosedPolygon; break;
        case END_JOINED: et = ClipperLib::etClosedLine; break;
        case END_BUTT: et = ClipperLib::etOpenButt; break;
        case END_SQUARE: et = ClipperLib::etOpenSquare; break;
        case END_ROUND: et = ClipperLib::etOpenRound; break;
    }
    const real_t delta = p_delta * CLIPPER_SCALE;
    ERR_FAIL_COND_V_MSG(!(Math::abs(delta) <= CLIPPER_MAX_OFFSET), Vector<Vector<Vector2>>(),
                        "Offset distance must be finite and at most 1e6.");
    ClipperLib::Path path;
    if (!clipper_to_path(p_polypath, path)) return Vector<Vector<Vector2>>();
    ClipperLib::Paths paths;
    try {
        ClipperLib::ClipperOffset co(2.0, 25000.0);
        co.AddPath(path, jt, et);
        co.Execute(paths, double(delta));
    } catch (const std::exception& e) {
        ERR_FAIL_V_MSG(Vector<Vector<Vector2>>(), String("Polygon offset failed: ") + e.what());
    } catch (...) {
        ERR_FAIL_V_MSG(Vector<Vector<Vector2>>(), "Polygon offset failed.");
    }
    return clipper_from_paths(paths);
}

Vector<Vector<Vector2>> Geometry::offset_polyline_2d(const Vector<Vector2>& p_polygon, real_t p_delta,
                                                     PolyJoinType p_join_type, PolyEndType p_end_type) {
    ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(),
                        "Attempt to offset a polyline like a polygon (use offset_polygon_2d instead).");
    return _polypath_offset(p_polygon, p_delta, p_join_type, p_end_type);
}
