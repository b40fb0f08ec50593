#pragma once
// A decoded view frame of a set, and the process-wide draw identities that
// tell one drawn object from another.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

// The next draw identity: the first is 1, none is ever 0. Taken atomically,
// since the view cache's background decode jobs take identities too.
uint64_t NextDrawID();

// The camera a view frame was drawn from.
struct CameraPose {
    double X = 0, Y = 0, Z = 0;
    double Deg = 0;
};

struct CachedFrame {
    std::vector<uint8_t> Pixels;         // palette indexes, row-major
    std::optional<std::vector<uint8_t>> Z;  // one depth byte per pixel; none without a depth layer
    int64_t Width = 0, Height = 0;
    std::shared_ptr<const CameraPose> Camera;
    uint64_t ID = 0;  // from NextDrawID: a frame decoded again gets a new one
};

} // namespace engine
