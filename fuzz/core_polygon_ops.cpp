// Arbitrary float paths through the 2D polygon toolbox: Boolean operations,
// offsets, convex decomposition, winding sort and triangulation must never
// crash, hang or let an exception out, whatever the coordinates (NaN,
// infinities, huge values, self-crossing outlines).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/print_string.h"
#include "core/math/geometry.h"
#include "core/math/triangulate.h"

namespace {

// Keeps the quadratic ear clipping and the library calls quick per input.
constexpr int POLYGON_FUZZ_MAX_POINTS = 512;

Vector<Vector2> fuzz_read_path(const uint8_t*& r_data, size_t& r_size, int p_count) {
    Vector<Vector2> path;
    while (p_count-- > 0 && r_size >= 8) {
        float xy[2];
        memcpy(xy, r_data, 8);
        r_data += 8;
        r_size -= 8;
        path.push_back(Vector2(xy[0], xy[1]));
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        _print_error_enabled = false;
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const int count_a = data[1] % POLYGON_FUZZ_MAX_POINTS;
    data += 2;
    size -= 2;
    const Vector<Vector2> a = fuzz_read_path(data, size, count_a);
    const Vector<Vector2> b = fuzz_read_path(data, size, POLYGON_FUZZ_MAX_POINTS);

    Vector<int> triangles;
    Triangulate::triangulate(a, triangles);
    for (int i = 0; i < triangles.size(); i++) {
        if (triangles[i] < 0 || triangles[i] >= a.size()) __builtin_trap();
    }
    Geometry::triangulate_polygon(b);
    Geometry::decompose_polygon_in_convex(a);
    Vector<Vector2> sorted = b;
    Geometry::sort_polygon_winding(sorted, mode & 1);

    Geometry::merge_polygons_2d(a, b);
    Geometry::clip_polygons_2d(a, b);
    Geometry::intersect_polygons_2d(a, b);
    Geometry::exclude_polygons_2d(a, b);
    Geometry::clip_polyline_with_polygon_2d(a, b);
    Geometry::intersect_polyline_with_polygon_2d(a, b);
    const real_t delta = b.size() ? b[0].x : real_t(mode) - 128;
    Geometry::offset_polygon_2d(a, delta, Geometry::PolyJoinType(mode % 3));
    Geometry::offset_polyline_2d(a, delta, Geometry::PolyJoinType((mode >> 2) % 3),
                                 Geometry::PolyEndType((mode >> 4) % 5));
    return 0;
}
