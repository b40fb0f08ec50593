// Float triples from outside as a convex hull's points: the first four
// bytes are a shrink amount, the next four its clamp, the rest the points'
// coordinates (NaN, infinities and huge extents included). Both the mesh
// conversion and the computer with that shrink must neither crash nor hang
// nor read out of bounds; bad points are refused with a report.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/convex_hull.h"
#include "silent_output.h"

// Points of one input at most: enough for deep merges, small enough to run fast.
static constexpr size_t FUZZ_HULL_MAX_POINTS = 4096;

static float fuzz_hull_float(const uint8_t* p_data) {
    float value;
    memcpy(&value, p_data, sizeof(value));
    return value;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);
    if (size >= 8) {
        const float shrink = fuzz_hull_float(data);
        const float clamp = fuzz_hull_float(data + 4);
        std::vector<Vector3> points;
        for (size_t at = 8; at + 12 <= size && points.size() < FUZZ_HULL_MAX_POINTS; at += 12) {
            points.push_back(Vector3(fuzz_hull_float(data + at), fuzz_hull_float(data + at + 4),
                                     fuzz_hull_float(data + at + 8)));
        }
        Geometry::MeshData mesh;
        ConvexHullComputer::convex_hull(points.data(), int32_t(points.size()), mesh);
        ConvexHullComputer computer;
        computer.compute(points.data(), int32_t(points.size()), shrink, clamp);
    }
    _set_print_output(nullptr);
    return 0;
}
