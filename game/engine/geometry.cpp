#include "game/engine/geometry.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

struct Tables {
    std::array<double, 256> sin{};
    std::array<double, 256> cos{};
    Tables() {
        for (int i = 0; i < 256; ++i) {
            double a = i * 2 * std::numbers::pi / 256;
            sin[i] = std::floor(std::sin(a) * 16384 + 0.5);
            cos[i] = std::floor(std::cos(a) * 16384 + 0.5);
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Arithmetic shift of a signed 32-bit value, as the game's scripts do it.
int32_t shift14(double v) {
    if (v < 0) v += 16383;
    return int32JS(v) >> 14;
}

} // namespace

const std::array<double, 256>& sin14() { return tables().sin; }
const std::array<double, 256>& cos14() { return tables().cos; }

int32_t int32JS(double x) {
    if (!std::isfinite(x)) return 0;
    double m = std::fmod(std::trunc(x), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

std::optional<Projection> ProjectPoint(const WorldCamera& camera, double x, double y, double z) {
    double dx = x - camera.X, dy = y - camera.Y, dz = z - camera.Z;
    unsigned a = static_cast<uint32_t>(int32JS(camera.Deg)) & 0xFF;
    double s = sin14()[a], c = cos14()[a];
    int32_t depth = shift14(s * dy + c * dx);
    if (depth <= 0) return std::nullopt;
    int32_t side = shift14(c * dy - s * dx);
    double sx = std::trunc(side * camera.F / depth);
    double sy = std::trunc(dz * camera.F / depth);
    return Projection{sx + camera.CX, camera.CY - sy, static_cast<double>(depth)};
}

double DepthLevel(const Occlusion& occlusion, double depth) {
    return std::max(0.0, std::floor(depth / std::max(1.0, occlusion.Scale)));
}

int Bearing(double dx, double dy) {
    double turn = std::floor(std::atan2(dy, dx) * 256 / (2 * std::numbers::pi) + 0.5);
    return static_cast<int>(static_cast<uint32_t>(int32JS(turn)) & 0xFF);
}

int32_t PackPoint(double x, double y) {
    uint32_t hi = static_cast<uint32_t>(int32JS(x)) & 0xFFFF;
    uint32_t lo = static_cast<uint32_t>(int32JS(y)) & 0xFFFF;
    return static_cast<int32_t>((hi << 16) | lo);
}

} // namespace engine
