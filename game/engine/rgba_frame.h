#pragma once
// An RGBA picture: 4 bytes per pixel (red, green, blue, alpha), rows top to
// bottom.
#include <cstdint>
#include <vector>

namespace engine {

struct RGBAFrame {
    std::vector<uint8_t> RGBA;
    int64_t Width = 0;
    int64_t Height = 0;
};

} // namespace engine
