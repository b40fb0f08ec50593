#pragma once

// The sampling kernels behind Image::resize: nearest-neighbour, bilinear,
// bicubic and Lanczos, each one template over the channel count CC (1 to 4)
// and the component type T: uint8_t (bytes), uint16_t (half-float bit
// patterns) or float. They turn one tightly packed pixel rectangle into
// another and know nothing of images. Positions, weights, precision and
// summation order are fixed, so results are the same to the bit everywhere.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/error_macros.h"
#include "core/math/half_float.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

template <class T> static inline float image_scaler_load(T p_v) {
    if constexpr (std::is_same_v<T, uint16_t>)
        return half_to_float(p_v);
    else
        return float(p_v);
}

template <class T> static inline T image_scaler_store_float(float p_v) {
    if constexpr (std::is_same_v<T, uint16_t>)
        return float_to_half(p_v);
    else
        return p_v;
}

// Bytes: rounded to nearest (ties to even) and clamped.
static inline uint8_t image_scaler_store_byte(float p_v) {
    const float r = nearbyintf(p_v);
    if (!(r > 0.0f)) return 0;
    if (r > 255.0f) return 255;
    return uint8_t(r);
}

template <int CC, class T>
void _scale_nearest(const uint8_t* __restrict p_src, uint8_t* __restrict p_dst, uint32_t p_src_width,
                    uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
    const T* src = reinterpret_cast<const T*>(p_src);
    T* dst = reinterpret_cast<T*>(p_dst);
    for (uint32_t i = 0; i < p_dst_height; i++) {
        const uint32_t src_yofs = uint32_t(uint64_t(i) * p_src_height / p_dst_height);
        const T* src_row = src + size_t(src_yofs) * p_src_width * CC;
        T* dst_row = dst + size_t(i) * p_dst_width * CC;
        for (uint32_t j = 0; j < p_dst_width; j++) {
            const uint32_t src_xofs = uint32_t(uint64_t(j) * p_src_width / p_dst_width);
            for (int l = 0; l < CC; l++) dst_row[size_t(j) * CC + l] = src_row[size_t(src_xofs) * CC + l];
        }
    }
}

// A source position of a destination pixel's centre, 8 fractional bits:
// the two neighbouring source indices and the weight of the second.
struct ImageScalerTap {
    uint32_t first;
    uint32_t second;
    uint32_t weight;
};

static inline ImageScalerTap image_scaler_bilinear_tap(uint32_t p_i, uint32_t p_src, uint32_t p_dst) {
    const uint32_t f = uint32_t((double(p_i) + 0.5) * double(p_src) * 256.0 / double(p_dst));
    ImageScalerTap tap;
    tap.first = f >= 128 ? (f - 128) >> 8 : 0;
    tap.second = (f + 128) >> 8;
    if (tap.second >= p_src) tap.second = p_src - 1;
    tap.weight = (f + 128) & 0xFF;
    return tap;
}

template <int CC, class T>
void _scale_bilinear(const uint8_t* __restrict p_src, uint8_t* __restrict p_dst, uint32_t p_src_width,
                     uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
    const T* src = reinterpret_cast<const T*>(p_src);
    T* dst = reinterpret_cast<T*>(p_dst);
    // The column taps are the same on every row: computed once.
    ImageScalerTap* xtaps = memnew_arr(ImageScalerTap, p_dst_width);
    ERR_FAIL_NULL(xtaps);
    for (uint32_t j = 0; j < p_dst_width; j++) xtaps[j] = image_scaler_bilinear_tap(j, p_src_width, p_dst_width);

    for (uint32_t i = 0; i < p_dst_height; i++) {
        const ImageScalerTap ty = image_scaler_bilinear_tap(i, p_src_height, p_dst_height);
        const T* up = src + size_t(ty.first) * p_src_width * CC;
        const T* down = src + size_t(ty.second) * p_src_width * CC;
        T* out = dst + size_t(i) * p_dst_width * CC;
        for (uint32_t j = 0; j < p_dst_width; j++) {
            const ImageScalerTap& tx = xtaps[j];
            const size_t a = size_t(tx.first) * CC;
            const size_t b = size_t(tx.second) * CC;
            for (int l = 0; l < CC; l++) {
                if constexpr (std::is_same_v<T, uint8_t>) {
                    // Unsigned 32-bit with wrap-around: the differences may be
                    // negative, the low byte of the result is still exact.
                    const uint32_t p00 = uint32_t(up[a + l]) << 8;
                    const uint32_t p10 = uint32_t(up[b + l]) << 8;
                    const uint32_t p01 = uint32_t(down[a + l]) << 8;
                    const uint32_t p11 = uint32_t(down[b + l]) << 8;
                    const uint32_t interp_up = p00 + (((p10 - p00) * tx.weight) >> 8);
                    const uint32_t interp_down = p01 + (((p11 - p01) * tx.weight) >> 8);
                    const uint32_t interp = interp_up + (((interp_down - interp_up) * ty.weight) >> 8);
                    out[size_t(j) * CC + l] = uint8_t((interp >> 8) & 0xFF);
                } else {
                    const float xofs_frac = float(tx.weight) / 256.0f;
                    const float yofs_frac = float(ty.weight) / 256.0f;
                    const float p00 = image_scaler_load<T>(up[a + l]);
                    const float p10 = image_scaler_load<T>(up[b + l]);
                    const float p01 = image_scaler_load<T>(down[a + l]);
                    const float p11 = image_scaler_load<T>(down[b + l]);
                    const float interp_up = p00 + (p10 - p00) * xofs_frac;
                    const float interp_down = p01 + (p11 - p01) * xofs_frac;
                    out[size_t(j) * CC + l] =
                        image_scaler_store_float<T>(interp_up + (interp_down - interp_up) * yofs_frac);
                }
            }
        }
    }
    memdelete_arr(xtaps);
}

// The cubic convolution kernel with parameter -0.5.
static inline double _bicubic_interp_kernel(double x) {
    x = std::fabs(x);
    double bc = 0;
    if (x <= 1)
        bc = (1.5 * x - 2.5) * x * x + 1;
    else if (x < 2)
        bc = ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return bc;
}

template <int CC, class T>
void _scale_cubic(const uint8_t* __restrict p_src, uint8_t* __restrict p_dst, uint32_t p_src_width,
                  uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
    const T* src = reinterpret_cast<const T*>(p_src);
    T* dst = reinterpret_cast<T*>(p_dst);
    const double xfac = double(p_src_width) / p_dst_width;
    const double yfac = double(p_src_height) / p_dst_height;
    const int ymax = int(p_src_height) - 1;
    const int xmax = int(p_src_width) - 1;

    for (uint32_t y = 0; y < p_dst_height; y++) {
        const double oy = double(y) * yfac - 0.5;
        const int oy1 = int(oy);
        const double dy = oy - oy1;
        for (uint32_t x = 0; x < p_dst_width; x++) {
            const double ox = double(x) * xfac - 0.5;
            const int ox1 = int(ox);
            const double dx = ox - ox1;
            double color[CC] = {};
            for (int n = -1; n < 3; n++) {
                const double k1 = _bicubic_interp_kernel(dy - double(n));
                const int sy = CLAMP(oy1 + n, 0, ymax);
                const T* row = src + size_t(sy) * p_src_width * CC;
                for (int m = -1; m < 3; m++) {
                    const double k2 = k1 * _bicubic_interp_kernel(double(m) - dx);
                    const int sx = CLAMP(ox1 + m, 0, xmax);
                    const T* p = row + size_t(sx) * CC;
                    for (int i = 0; i < CC; i++) color[i] += double(image_scaler_load<T>(p[i])) * k2;
                }
            }
            T* out = dst + (size_t(y) * p_dst_width + x) * CC;
            for (int i = 0; i < CC; i++) {
                if constexpr (std::is_same_v<T, uint8_t>)
                    out[i] = image_scaler_store_byte(float(color[i]));
                else
                    out[i] = image_scaler_store_float<T>(float(color[i]));
            }
        }
    }
}

static inline float image_lanczos_sinc(float p_x) { return p_x == 0.0f ? 1.0f : sinf(p_x) / p_x; }

// The Lanczos window of radius 3, all in single precision.
static inline float image_lanczos_weight(float p_x) {
    constexpr float pi = 3.1415927f;
    if (std::fabs(p_x) >= 3.0f) return 0.0f;
    return image_lanczos_sinc(pi * p_x) * image_lanczos_sinc((p_x / 3.0f) * pi);
}

struct ImageLanczosAxis {
    float factor;
    int radius;
    float scale;
};

static inline ImageLanczosAxis image_lanczos_axis(uint32_t p_src, uint32_t p_dst) {
    constexpr int window = 3;
    ImageLanczosAxis axis;
    axis.factor = float(p_src) / float(p_dst);
    if (axis.factor > 1.0f) {
        axis.radius = int(float(window) * axis.factor);
        axis.scale = axis.factor;
    } else {
        axis.radius = window;
        axis.scale = 1.0f;
    }
    return axis;
}

// The taps of every destination index along one axis: the first source
// index, the count and the weights in tap order, with their sum.
struct ImageLanczosTaps {
    int* first = nullptr;
    int* count = nullptr;
    float* weights = nullptr; // 2 * radius a destination index
    float* weight_sums = nullptr;
    int stride = 0;

    bool build(uint32_t p_src, uint32_t p_dst) {
        const ImageLanczosAxis axis = image_lanczos_axis(p_src, p_dst);
        stride = axis.radius * 2;
        first = memnew_arr(int, p_dst);
        count = memnew_arr(int, p_dst);
        weights = memnew_arr(float, size_t(p_dst) * stride);
        weight_sums = memnew_arr(float, p_dst);
        if (!first || !count || !weights || !weight_sums) return false;
        for (uint32_t d = 0; d < p_dst; d++) {
            const float center = (float(d) + 0.5f) * axis.factor;
            const int c = int(center);
            const int start = MAX(c - axis.radius + 1, 0);
            const int end = MIN(c + axis.radius, int(p_src) - 1);
            first[d] = start;
            count[d] = MAX(end - start + 1, 0);
            float* w = weights + size_t(d) * stride;
            float sum = 0;
            for (int t = start; t <= end; t++) {
                w[t - start] = image_lanczos_weight((float(t) + 0.5f - center) / axis.scale);
                sum += w[t - start];
            }
            weight_sums[d] = sum;
        }
        return true;
    }
    ~ImageLanczosTaps() {
        if (first) memdelete_arr(first);
        if (count) memdelete_arr(count);
        if (weights) memdelete_arr(weights);
        if (weight_sums) memdelete_arr(weight_sums);
    }
};

// Separable: a horizontal pass into a float scratch rectangle of sh rows and
// dw columns, then a vertical pass. Each pixel's sums run over its taps in
// order; the loops are arranged so both passes walk memory row by row.
template <int CC, class T>
void _scale_lanczos(const uint8_t* __restrict p_src, uint8_t* __restrict p_dst, uint32_t p_src_width,
                    uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
    const T* src = reinterpret_cast<const T*>(p_src);
    T* dst = reinterpret_cast<T*>(p_dst);
    ImageLanczosTaps xt, yt;
    ERR_FAIL_COND(!xt.build(p_src_width, p_dst_width));
    ERR_FAIL_COND(!yt.build(p_src_height, p_dst_height));
    const size_t row_len = size_t(p_dst_width) * CC;
    float* buffer = memnew_arr(float, size_t(p_src_height) * row_len);
    float* acc = memnew_arr(float, row_len);
    if (!buffer || !acc) {
        if (buffer) memdelete_arr(buffer);
        if (acc) memdelete_arr(acc);
        ERR_FAIL_MSG("Cannot allocate the scratch rows of a Lanczos resize.");
    }

    for (uint32_t y = 0; y < p_src_height; y++) {
        const T* row = src + size_t(y) * p_src_width * CC;
        float* out = buffer + size_t(y) * row_len;
        for (uint32_t x = 0; x < p_dst_width; x++) {
            const float* w = xt.weights + size_t(x) * xt.stride;
            const T* p = row + size_t(xt.first[x]) * CC;
            float pixel[CC] = {};
            for (int t = 0; t < xt.count[x]; t++) {
                for (int i = 0; i < CC; i++) pixel[i] += image_scaler_load<T>(p[size_t(t) * CC + i]) * w[t];
            }
            for (int i = 0; i < CC; i++) out[size_t(x) * CC + i] = pixel[i] / xt.weight_sums[x];
        }
    }

    for (uint32_t y = 0; y < p_dst_height; y++) {
        const float* w = yt.weights + size_t(y) * yt.stride;
        for (size_t k = 0; k < row_len; k++) acc[k] = 0.0f;
        for (int t = 0; t < yt.count[y]; t++) {
            const float* in = buffer + size_t(yt.first[y] + t) * row_len;
            const float wt = w[t];
            for (size_t k = 0; k < row_len; k++) acc[k] += in[k] * wt;
        }
        const float wsum = yt.weight_sums[y];
        T* out = dst + size_t(y) * row_len;
        for (size_t k = 0; k < row_len; k++) {
            const float v = acc[k] / wsum;
            if constexpr (std::is_same_v<T, uint8_t>)
                out[k] = image_scaler_store_byte(v);
            else
                out[k] = image_scaler_store_float<T>(v);
        }
    }
    memdelete_arr(acc);
    memdelete_arr(buffer);
}
