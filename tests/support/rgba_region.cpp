#include "tests/support/rgba_region.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvik::test {

RgbaImage read_top_left(int p_width, int p_height, int p_framebuffer_height) {
    RgbaImage out;
    out.width = p_width;
    out.height = p_height;
    out.pixels.resize(size_t(p_width) * size_t(p_height) * 4);
    std::vector<uint8_t> rows(out.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, p_framebuffer_height - p_height, p_width, p_height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    size_t stride = size_t(p_width) * 4;
    for (int y = 0; y < p_height; ++y)
        std::memcpy(&out.pixels[size_t(y) * stride], &rows[size_t(p_height - 1 - y) * stride], stride);
    return out;
}

int count_golden_differences(const RgbaImage& p_image, const std::string& p_golden_path, int p_tolerance) {
    RgbaImage golden;
    if (!load_png(p_golden_path, golden)) {
        const char* update = std::getenv("ORVIK_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") save_png(p_golden_path, p_image);
        return -1;
    }
    if (golden.width != p_image.width || golden.height != p_image.height) return -1;
    int differing = 0;
    for (size_t i = 0; i < golden.pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            int d = int(golden.pixels[i + c]) - int(p_image.pixels[i + c]);
            if (d > p_tolerance || d < -p_tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

} // namespace orvik::test
