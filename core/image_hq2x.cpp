#include "core/image_hq2x.h"

#include <cstdlib>

struct Hq2xThresholds {
    int y, u, v, a;
};

static inline void hq2x_yuva(uint32_t p_c, int& r_y, int& r_u, int& r_v, int& r_a) {
    const int r = int(p_c & 0xFF), g = int((p_c >> 8) & 0xFF), b = int((p_c >> 16) & 0xFF);
    r_y = (r + g + b) >> 2;
    r_u = 128 + ((r - b) >> 2);
    r_v = 128 + ((2 * g - r - b) >> 3);
    r_a = int(p_c >> 24);
}

static inline bool hq2x_alike(uint32_t p_a, uint32_t p_b, const Hq2xThresholds& p_tr) {
    if (p_a == p_b) return true;
    int y1, u1, v1, a1, y2, u2, v2, a2;
    hq2x_yuva(p_a, y1, u1, v1, a1);
    hq2x_yuva(p_b, y2, u2, v2, a2);
    return std::abs(y1 - y2) <= p_tr.y && std::abs(u1 - u2) <= p_tr.u && std::abs(v1 - v2) <= p_tr.v &&
           std::abs(a1 - a2) <= p_tr.a;
}

static inline uint32_t hq2x_neighbour_index(int64_t p_i, uint32_t p_size, bool p_wrap) {
    if (p_i < 0) return p_wrap ? p_size - 1 : 0;
    if (p_i >= int64_t(p_size)) return p_wrap ? 0 : p_size - 1;
    return uint32_t(p_i);
}

void hq2x_resize(const uint32_t* p_src, uint32_t p_width, uint32_t p_height, uint32_t* p_dst, uint32_t p_tr_y,
                 uint32_t p_tr_u, uint32_t p_tr_v, uint32_t p_tr_a, bool p_wrap_x, bool p_wrap_y) {
    const Hq2xThresholds tr = {int(p_tr_y), int(p_tr_u), int(p_tr_v), int(p_tr_a)};
    const size_t out_w = size_t(p_width) * 2;
    for (uint32_t y = 0; y < p_height; y++) {
        const uint32_t yu = hq2x_neighbour_index(int64_t(y) - 1, p_height, p_wrap_y);
        const uint32_t yd = hq2x_neighbour_index(int64_t(y) + 1, p_height, p_wrap_y);
        for (uint32_t x = 0; x < p_width; x++) {
            const uint32_t xl = hq2x_neighbour_index(int64_t(x) - 1, p_width, p_wrap_x);
            const uint32_t xr = hq2x_neighbour_index(int64_t(x) + 1, p_width, p_wrap_x);
            const uint32_t p = p_src[size_t(y) * p_width + x];
            const uint32_t up = p_src[size_t(yu) * p_width + x];
            const uint32_t down = p_src[size_t(yd) * p_width + x];
            const uint32_t left = p_src[size_t(y) * p_width + xl];
            const uint32_t right = p_src[size_t(y) * p_width + xr];

            uint32_t e0 = p, e1 = p, e2 = p, e3 = p;
            // Only where the image does not run straight through the pixel.
            if (!hq2x_alike(up, down, tr) && !hq2x_alike(left, right, tr)) {
                if (hq2x_alike(left, up, tr)) e0 = left;
                if (hq2x_alike(up, right, tr)) e1 = right;
                if (hq2x_alike(left, down, tr)) e2 = left;
                if (hq2x_alike(down, right, tr)) e3 = right;
            }
            uint32_t* out = p_dst + size_t(y) * 2 * out_w + size_t(x) * 2;
            out[0] = e0;
            out[1] = e1;
            out[out_w] = e2;
            out[out_w + 1] = e3;
        }
    }
}
