#include "tests/support/set_writer.h"

#include <algorithm>

namespace orvik::test {

void PutStarRecord(Blob& table, int k, const StarPlan& first, const StarPlan& second, int route) {
    const size_t rec = 8 + 54 * static_cast<size_t>(k);
    table.i16(rec + 4, first.rot).i16(rec + 6, first.x).i16(rec + 8, first.z).i16(rec + 10, first.y);
    table.pstr(rec + 12, first.id);
    table.i16(rec + 28, route);
    table.i16(rec + 30, second.rot).i16(rec + 32, second.x).i16(rec + 34, second.z).i16(rec + 36, second.y);
    table.pstr(rec + 38, second.id);
    table.resize(std::max(table.size(), rec + 54));
}

std::string StarPathContainer(int32_t version, const std::vector<StarPathPointPlan>& points) {
    const size_t count_at = version == 1 ? 0 : 8;
    const size_t first = version == 1 ? 16 : 20;
    Blob b;
    b.i32(count_at, static_cast<int64_t>(points.size()));
    b.resize(first);
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t at = first + 8 * i;
        b.i16(at, points[i].x).i16(at + 2, points[i].z).i16(at + 4, points[i].y).i16(at + 6, points[i].fromPrev);
    }
    return b.str();
}

} // namespace orvik::test
