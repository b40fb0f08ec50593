// Reading and writing one pixel of level 0 as a colour.

#include <cmath>
#include <cstring>

#include "core/error_macros.h"
#include "core/image.h"
#include "core/math/half_float.h"
#include "core/image_pixel_codec.h"

// byte / 255 in double precision, rounded to single: the same values as the
// division, without a division per channel.
struct ImageByteFloats {
    float values[256] = {};
    constexpr ImageByteFloats() {
        for (int i = 0; i < 256; i++) values[i] = float(i / 255.0);
    }
};
static constexpr ImageByteFloats image_byte_floats;

static inline float image_byte_float(uint8_t p_v) { return image_byte_floats.values[p_v]; }

// Bytes a pixel of the uncompressed formats, the only ones that get here.
static const uint8_t image_pixel_sizes[Image::FORMAT_RGBE9995 + 1] = {1, 2, 1, 2, 3, 4, 2, 2, 4,
                                                                      8, 12, 16, 2, 4, 6, 8, 4};

uint32_t image_encode_rgbe9995(const Color& p_color) {
    // 511/512 * 2^16, the largest the format holds; a NaN counts as 0.
    auto limit = [](float p_v) { return p_v > 0.0f ? (p_v < 65408.0f ? p_v : 65408.0f) : 0.0f; };
    const float r = limit(p_color.r);
    const float g = limit(p_color.g);
    const float b = limit(p_color.b);
    const float m = MAX(r, MAX(g, b));

    const double e = std::floor(double(logf(m)) / double(logf(2.0f)));
    int shared;
    if (std::isnan(e) || e < -16.0) {
        shared = 0;
    } else {
        shared = int(e) + 16;
    }
    float scale = float(std::pow(2.0, double(shared - 24)));
    const float s = std::floor(m / scale + 0.5f);
    if (!(s >= 0.0f && s < 512.0f)) {
        shared++;
        scale = float(std::pow(2.0, double(shared - 24)));
    }
    const uint32_t rm = uint32_t(int64_t(std::floor(r / scale + 0.5f))) & 0x1FFu;
    const uint32_t gm = uint32_t(int64_t(std::floor(g / scale + 0.5f))) & 0x1FFu;
    const uint32_t bm = uint32_t(int64_t(std::floor(b / scale + 0.5f))) & 0x1FFu;
    return rm | (gm << 9) | (bm << 18) | (uint32_t(shared) << 27);
}

// Channel values of the 8-bit, 4-bit and 5-bit formats: times the largest
// value in double precision, clamped, truncated.
static inline uint32_t image_pixel_quantize(float p_v, double p_max) {
    const double v = double(p_v) * p_max;
    if (!(v > 0.0)) return 0;
    if (v > p_max) return uint32_t(p_max);
    return uint32_t(v);
}

static inline float image_pixel_load_float(const uint8_t* p, int i) {
    float f;
    memcpy(&f, p + i * 4, 4);
    return f;
}

static inline uint16_t image_pixel_load_u16(const uint8_t* p, int i) {
    return uint16_t(p[i * 2] | (p[i * 2 + 1] << 8));
}

static inline void image_pixel_store_u16(uint8_t* p, int i, uint16_t v) {
    p[i * 2] = uint8_t(v & 0xFF);
    p[i * 2 + 1] = uint8_t(v >> 8);
}

static _FORCE_INLINE_ Color image_pixel_decode(Image::Format p_format, const uint8_t* p) {
    switch (p_format) {
        case Image::FORMAT_L8: {
            const float l = image_byte_float(p[0]);
            return Color(l, l, l, 1);
        }
        case Image::FORMAT_LA8: {
            const float l = image_byte_float(p[0]);
            return Color(l, l, l, image_byte_float(p[1]));
        }
        case Image::FORMAT_R8: return Color(image_byte_float(p[0]), 0, 0, 1);
        case Image::FORMAT_RG8: return Color(image_byte_float(p[0]), image_byte_float(p[1]), 0, 1);
        case Image::FORMAT_RGB8: return Color(image_byte_float(p[0]), image_byte_float(p[1]), image_byte_float(p[2]), 1);
        case Image::FORMAT_RGBA8:
            return Color(image_byte_float(p[0]), image_byte_float(p[1]), image_byte_float(p[2]), image_byte_float(p[3]));
        case Image::FORMAT_RGBA4444: {
            const uint16_t u = image_pixel_load_u16(p, 0);
            return Color(float(((u >> 12) & 0xF) / 15.0), float(((u >> 8) & 0xF) / 15.0),
                         float(((u >> 4) & 0xF) / 15.0), float((u & 0xF) / 15.0));
        }
        case Image::FORMAT_RGBA5551: {
            const uint16_t u = image_pixel_load_u16(p, 0);
            return Color(float(((u >> 11) & 0x1F) / 31.0), float(((u >> 6) & 0x1F) / 31.0),
                         float(((u >> 1) & 0x1F) / 31.0), float(u & 1));
        }
        case Image::FORMAT_RF: return Color(image_pixel_load_float(p, 0), 0, 0, 1);
        case Image::FORMAT_RGF: return Color(image_pixel_load_float(p, 0), image_pixel_load_float(p, 1), 0, 1);
        case Image::FORMAT_RGBF:
            return Color(image_pixel_load_float(p, 0), image_pixel_load_float(p, 1), image_pixel_load_float(p, 2), 1);
        case Image::FORMAT_RGBAF:
            return Color(image_pixel_load_float(p, 0), image_pixel_load_float(p, 1), image_pixel_load_float(p, 2),
                         image_pixel_load_float(p, 3));
        case Image::FORMAT_RH: return Color(half_to_float(image_pixel_load_u16(p, 0)), 0, 0, 1);
        case Image::FORMAT_RGH:
            return Color(half_to_float(image_pixel_load_u16(p, 0)), half_to_float(image_pixel_load_u16(p, 1)), 0, 1);
        case Image::FORMAT_RGBH:
            return Color(half_to_float(image_pixel_load_u16(p, 0)), half_to_float(image_pixel_load_u16(p, 1)),
                         half_to_float(image_pixel_load_u16(p, 2)), 1);
        case Image::FORMAT_RGBAH:
            return Color(half_to_float(image_pixel_load_u16(p, 0)), half_to_float(image_pixel_load_u16(p, 1)),
                         half_to_float(image_pixel_load_u16(p, 2)), half_to_float(image_pixel_load_u16(p, 3)));
        case Image::FORMAT_RGBE9995: {
            uint32_t u;
            memcpy(&u, p, 4);
            return Color::from_rgbe9995(u);
        }
        default: return Color();
    }
}

static _FORCE_INLINE_ void image_pixel_encode(Image::Format p_format, const Color& c, uint8_t* p) {
    switch (p_format) {
        case Image::FORMAT_L8: p[0] = uint8_t(image_pixel_quantize(c.get_v(), 255.0)); break;
        case Image::FORMAT_LA8:
            p[0] = uint8_t(image_pixel_quantize(c.get_v(), 255.0));
            p[1] = uint8_t(image_pixel_quantize(c.a, 255.0));
            break;
        case Image::FORMAT_R8: p[0] = uint8_t(image_pixel_quantize(c.r, 255.0)); break;
        case Image::FORMAT_RG8:
            p[0] = uint8_t(image_pixel_quantize(c.r, 255.0));
            p[1] = uint8_t(image_pixel_quantize(c.g, 255.0));
            break;
        case Image::FORMAT_RGB8:
            p[0] = uint8_t(image_pixel_quantize(c.r, 255.0));
            p[1] = uint8_t(image_pixel_quantize(c.g, 255.0));
            p[2] = uint8_t(image_pixel_quantize(c.b, 255.0));
            break;
        case Image::FORMAT_RGBA8:
            p[0] = uint8_t(image_pixel_quantize(c.r, 255.0));
            p[1] = uint8_t(image_pixel_quantize(c.g, 255.0));
            p[2] = uint8_t(image_pixel_quantize(c.b, 255.0));
            p[3] = uint8_t(image_pixel_quantize(c.a, 255.0));
            break;
        case Image::FORMAT_RGBA4444: {
            const uint32_t v = image_pixel_quantize(c.r, 15.0) << 12 | image_pixel_quantize(c.g, 15.0) << 8 |
                               image_pixel_quantize(c.b, 15.0) << 4 | image_pixel_quantize(c.a, 15.0);
            image_pixel_store_u16(p, 0, uint16_t(v));
        } break;
        case Image::FORMAT_RGBA5551: {
            const uint32_t v = image_pixel_quantize(c.r, 31.0) << 11 | image_pixel_quantize(c.g, 31.0) << 6 |
                               image_pixel_quantize(c.b, 31.0) << 1 | (c.a > 0.5f ? 1u : 0u);
            image_pixel_store_u16(p, 0, uint16_t(v));
        } break;
        case Image::FORMAT_RF: memcpy(p, &c.r, 4); break;
        case Image::FORMAT_RGF:
            memcpy(p, &c.r, 4);
            memcpy(p + 4, &c.g, 4);
            break;
        case Image::FORMAT_RGBF:
            memcpy(p, &c.r, 4);
            memcpy(p + 4, &c.g, 4);
            memcpy(p + 8, &c.b, 4);
            break;
        case Image::FORMAT_RGBAF:
            memcpy(p, &c.r, 4);
            memcpy(p + 4, &c.g, 4);
            memcpy(p + 8, &c.b, 4);
            memcpy(p + 12, &c.a, 4);
            break;
        case Image::FORMAT_RH: image_pixel_store_u16(p, 0, float_to_half(c.r)); break;
        case Image::FORMAT_RGH:
            image_pixel_store_u16(p, 0, float_to_half(c.r));
            image_pixel_store_u16(p, 1, float_to_half(c.g));
            break;
        case Image::FORMAT_RGBH:
            image_pixel_store_u16(p, 0, float_to_half(c.r));
            image_pixel_store_u16(p, 1, float_to_half(c.g));
            image_pixel_store_u16(p, 2, float_to_half(c.b));
            break;
        case Image::FORMAT_RGBAH:
            image_pixel_store_u16(p, 0, float_to_half(c.r));
            image_pixel_store_u16(p, 1, float_to_half(c.g));
            image_pixel_store_u16(p, 2, float_to_half(c.b));
            image_pixel_store_u16(p, 3, float_to_half(c.a));
            break;
        case Image::FORMAT_RGBE9995: {
            const uint32_t u = image_encode_rgbe9995(c);
            memcpy(p, &u, 4);
        } break;
        default: break;
    }
}

Color Image::get_pixel(int p_x, int p_y) const {
    ERR_FAIL_COND_V_MSG(!_can_modify(format), Color(), "Can't get_pixel() on compressed image, sorry.");
    const uint8_t* ptr = write_lock.ptr();
    ERR_FAIL_NULL_V_MSG(ptr, Color(), "Image must be locked with 'lock()' before using get_pixel().");
    ERR_FAIL_INDEX_V(p_x, width, Color());
    ERR_FAIL_INDEX_V(p_y, height, Color());
    const uint32_t ofs = uint32_t(p_y) * uint32_t(width) + uint32_t(p_x);
    return image_pixel_decode(format, ptr + size_t(ofs) * image_pixel_sizes[format]);
}

void Image::set_pixel(int p_x, int p_y, const Color& p_color) {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Can't set_pixel() on compressed image, sorry.");
    uint8_t* ptr = write_lock.ptr();
    ERR_FAIL_NULL_MSG(ptr, "Image must be locked with 'lock()' before using set_pixel().");
    ERR_FAIL_INDEX(p_x, width);
    ERR_FAIL_INDEX(p_y, height);
    const uint32_t ofs = uint32_t(p_y) * uint32_t(width) + uint32_t(p_x);
    image_pixel_encode(format, p_color, ptr + size_t(ofs) * image_pixel_sizes[format]);
}

Color image_decode_pixel(Image::Format p_format, const uint8_t* p_pixel) { return image_pixel_decode(p_format, p_pixel); }

void image_encode_pixel(Image::Format p_format, const Color& p_color, uint8_t* p_pixel) {
    image_pixel_encode(p_format, p_color, p_pixel);
}
