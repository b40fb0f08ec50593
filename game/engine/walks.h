#pragma once
// Walks and turns of the game's actors: a straight walk to a point, a walk
// along a route of points, or a turn on the spot. A walk first turns its
// actor towards the direction of travel at the actor's turning rate, then
// moves it at the actor's speed, once per scheduler step; at the end it
// stands the actor and gives it its arrival star. The stepping itself is
// part of the Scheduler (walks.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A point of a route walk and its distance along the route from the first
// point (0 for the first).
struct WalkPoint {
    double X = 0, Y = 0, Z = 0;
    double Cum = 0;
};

// A point of a route as the walk built-ins hand it over: the distance from
// the previous point is not used for the first point.
struct RoutePoint {
    double X = 0, Y = 0, Z = 0;
    double FromPrev = 0;
};

struct Walk {
    double SX = 0, SY = 0, SZ = 0; // where the actor stood at the start
    double DX = 0, DY = 0, DZ = 0; // destination minus start (straight walks)
    double Dist = 1;               // at least 1; 1 for a turn
    double Progress = 0;
    bool Paused = false;
    bool TurnOnly = false;
    std::optional<std::string> ArriveStar;
    std::optional<double> TurnTo; // heading to reach before moving
    std::vector<WalkPoint> Path;  // two points or more for a route walk
};

// What walks read and write of a live actor.
struct WalkActor {
    double WorldX = 0, WorldY = 0, WorldZ = 0;
    double Deg = 0;   // heading in 256ths of a turn
    double Speed = 0; // distance per step
    double Turn = 0;  // heading change per step
    std::string PoseName;
    int64_t Step = 0;
    std::string StarName;
};

// The scheduler's window on the actor runtime: actors by lower-cased name,
// copied out and written back, and the animation step of every actor.
class ActorAccess {
public:
    virtual ~ActorAccess() = default;
    virtual std::optional<WalkActor> Find(const std::string& name) const = 0;
    virtual void Store(const std::string& name, const WalkActor& actor) = 0;
    virtual void AdvanceAnimation() = 0;
};

// One step of a turn from heading c towards t at `rate` 256ths per step:
// the shorter way round (a half turn goes the negative way), at least 1 per
// step, landing exactly on t once within reach.
double stepDegree(double c, double t, double rate);

} // namespace engine
