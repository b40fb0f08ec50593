#pragma once
// Small numeric helpers shared by walks, turns, projection, hit tests and the
// draw signature. They reproduce the game's script arithmetic: numbers are
// doubles, but whole-number work first converts the way a script engine
// converts a number to a 32-bit integer; angles are 256ths of a turn and
// sines come from 14-bit fixed-point tables.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// floor(sin(i·2π/256)·16384 + 0.5) and the same for cos, i = 0..255.
const std::array<double, 256>& sin14();
const std::array<double, 256>& cos14();

struct WorldCamera {
    double X = 0, Y = 0, Z = 0;
    double Deg = 0;  // heading in 256ths of a turn
    double F = 0;    // focal length in pixels
    double CX = 0, CY = 0;
    int64_t ClipW = 0, ClipH = 0;
};

struct Projection {
    double X = 0, Y = 0;
    double Depth = 0;
};

// The depth mask of a room frame. A pixel (x, y) is covered by the room when
// it lies inside W × H and within Z, and the drawn object's depth level is
// greater than its Z byte.
struct Occlusion {
    std::vector<uint8_t> Z;
    int64_t W = 0, H = 0;
    double Scale = 0;
    double Levels = 0;
    double GroundBias = 0;
};

// A number converted to a 32-bit integer the way script engines do:
// NaN and infinities give 0, everything else wraps modulo 2^32.
int32_t int32JS(double x);

// Projects a world point onto the screen; none when it lies behind the
// camera or on its plane.
std::optional<Projection> ProjectPoint(const WorldCamera& camera, double x, double y, double z);

// The depth band of the occlusion mask in which a point of `depth` lies.
double DepthLevel(const Occlusion& occlusion, double depth);

// Direction of (dx, dy) in 256ths of a turn, 0 along +x, 64 along +y.
int Bearing(double dx, double dy);

// A screen point as one number: x in the high 16 bits, y in the low 16.
int32_t PackPoint(double x, double y);

} // namespace engine
