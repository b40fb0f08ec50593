#pragma once
// Pieces of the game's set files for tests: star records and star path
// routes, in the layouts the set reader takes.
//
//     Blob stars;
//     stars.i32(0, 1);
//     PutStarRecord(stars, 0, {0, 1, 2, 3, "gate"}, {0, 4, 5, 6, "door"}, route);
//     std::string path = StarPathContainer(4, {{1, 2, 3, 0}, {4, 5, 6, 9}});
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/blob.h"

namespace orvik::test {

// A star as a set file stores it: heading, then X, Z and Y (Y the height).
struct StarPlan {
    int rot = 0, x = 0, z = 0, y = 0;
    std::string id;
};

// Writes star record k (two stars joined by the route in slot `route`) of
// a star table whose count is at 0.
void PutStarRecord(Blob& table, int k, const StarPlan& first, const StarPlan& second, int route);

// One point of a star path as stored: X, Z, Y and the distance from the
// previous point.
struct StarPathPointPlan {
    int x = 0, z = 0, y = 0, fromPrev = 0;
};

// A route container: for version 1 the count at 0 and the points from 16;
// for later versions the count at 8 and the points from 20.
std::string StarPathContainer(int32_t version, const std::vector<StarPathPointPlan>& points);

} // namespace orvik::test
