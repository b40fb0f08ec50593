#pragma once
// Pictures drawn by a test compared with small golden PNG files. A missing
// golden file is written from the picture when ORVIK_UPDATE_GOLDEN=1 is set
// (and the comparison then fails, so a new golden is always looked at).
#include <cstdint>
#include <string>
#include <vector>

namespace orvik::test {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // rows top to bottom, 4 bytes per pixel
};

bool load_png(const std::string& path, RgbaImage& out);
bool save_png(const std::string& path, const RgbaImage& image);

// Empty when every channel of every pixel is within `tolerance` of the
// golden file's; otherwise a description of the first difference.
std::string compare_with_golden(const RgbaImage& image, const std::string& golden_path, int tolerance);

// Reads the current GL context's back buffer as RGBA, top row first.
RgbaImage read_framebuffer(int width, int height);

} // namespace orvik::test
