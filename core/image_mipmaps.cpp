// Mipmap chains: generating every level from the one above it, and
// dropping the chain again.

#include <cmath>
#include <cstring>

#include "core/error_macros.h"
#include "core/image.h"
#include "core/image_mipmap_builder.h"
#include "core/image_pixel_codec.h"
#include "core/math/half_float.h"

void Image::average_4_uint8(uint8_t& p_out, const uint8_t& p_a, const uint8_t& p_b, const uint8_t& p_c,
                            const uint8_t& p_d) {
    p_out = uint8_t((uint32_t(p_a) + p_b + p_c + p_d + 2) >> 2);
}

void Image::average_4_float(float& p_out, const float& p_a, const float& p_b, const float& p_c, const float& p_d) {
    p_out = (p_a + p_b + p_c + p_d) * 0.25f;
}

void Image::average_4_half(uint16_t& p_out, const uint16_t& p_a, const uint16_t& p_b, const uint16_t& p_c,
                           const uint16_t& p_d) {
    p_out = float_to_half((half_to_float(p_a) + half_to_float(p_b) + half_to_float(p_c) + half_to_float(p_d)) * 0.25f);
}

void Image::average_4_rgbe9995(uint32_t& p_out, const uint32_t& p_a, const uint32_t& p_b, const uint32_t& p_c,
                               const uint32_t& p_d) {
    p_out = image_encode_rgbe9995(((Color::from_rgbe9995(p_a) + Color::from_rgbe9995(p_b)) + Color::from_rgbe9995(p_c) +
                                   Color::from_rgbe9995(p_d)) *
                                  0.25f);
}

void Image::renormalize_uint8(uint8_t* p_rgb) {
    float x = float(p_rgb[0] / 255.0) * 2.0f - 1.0f;
    float y = float(p_rgb[1] / 255.0) * 2.0f - 1.0f;
    float z = float(p_rgb[2] / 255.0) * 2.0f - 1.0f;
    const float len = sqrtf(x * x + y * y + z * z);
    if (len != 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
    p_rgb[0] = uint8_t(CLAMP(int((x + 1.0f) * 0.5f * 255.0f), 0, 255));
    p_rgb[1] = uint8_t(CLAMP(int((y + 1.0f) * 0.5f * 255.0f), 0, 255));
    p_rgb[2] = uint8_t(CLAMP(int((z + 1.0f) * 0.5f * 255.0f), 0, 255));
}

void Image::renormalize_float(float* p_rgb) {
    const float len = sqrtf(p_rgb[0] * p_rgb[0] + p_rgb[1] * p_rgb[1] + p_rgb[2] * p_rgb[2]);
    if (len == 0.0f) return;
    p_rgb[0] /= len;
    p_rgb[1] /= len;
    p_rgb[2] /= len;
}

void Image::renormalize_half(uint16_t* p_rgb) {
    float v[3] = {half_to_float(p_rgb[0]), half_to_float(p_rgb[1]), half_to_float(p_rgb[2])};
    renormalize_float(v);
    p_rgb[0] = float_to_half(v[0]);
    p_rgb[1] = float_to_half(v[1]);
    p_rgb[2] = float_to_half(v[2]);
}

void Image::renormalize_rgbe9995(uint32_t*) {}

template <class C, int CC, void (*avg)(C&, const C&, const C&, const C&, const C&), void (*renorm)(C*)>
static void image_mipmap_level(bool p_renormalize, const uint8_t* p_src, uint8_t* p_dst, uint32_t p_w, uint32_t p_h) {
    const C* src = reinterpret_cast<const C*>(p_src);
    C* dst = reinterpret_cast<C*>(p_dst);
    if (p_renormalize)
        _generate_po2_mipmap<C, CC, true, avg, renorm>(src, dst, p_w, p_h);
    else
        _generate_po2_mipmap<C, CC, false, avg, renorm>(src, dst, p_w, p_h);
}

void image_build_mipmap_level(Image::Format p_format, bool p_renormalize, const uint8_t* p_src, uint8_t* p_dst,
                              uint32_t p_width, uint32_t p_height) {
    const bool rn = p_renormalize;
    switch (p_format) {
        case Image::FORMAT_L8:
        case Image::FORMAT_R8:
            image_mipmap_level<uint8_t, 1, Image::average_4_uint8, Image::renormalize_uint8>(false, p_src, p_dst,
                                                                                            p_width, p_height);
            break;
        case Image::FORMAT_LA8:
        case Image::FORMAT_RG8:
            image_mipmap_level<uint8_t, 2, Image::average_4_uint8, Image::renormalize_uint8>(false, p_src, p_dst,
                                                                                            p_width, p_height);
            break;
        case Image::FORMAT_RGB8:
            image_mipmap_level<uint8_t, 3, Image::average_4_uint8, Image::renormalize_uint8>(rn, p_src, p_dst,
                                                                                            p_width, p_height);
            break;
        case Image::FORMAT_RGBA8:
            image_mipmap_level<uint8_t, 4, Image::average_4_uint8, Image::renormalize_uint8>(rn, p_src, p_dst,
                                                                                            p_width, p_height);
            break;
        case Image::FORMAT_RF:
            image_mipmap_level<float, 1, Image::average_4_float, Image::renormalize_float>(false, p_src, p_dst,
                                                                                          p_width, p_height);
            break;
        case Image::FORMAT_RGF:
            image_mipmap_level<float, 2, Image::average_4_float, Image::renormalize_float>(false, p_src, p_dst,
                                                                                          p_width, p_height);
            break;
        case Image::FORMAT_RGBF:
            image_mipmap_level<float, 3, Image::average_4_float, Image::renormalize_float>(rn, p_src, p_dst, p_width,
                                                                                          p_height);
            break;
        case Image::FORMAT_RGBAF:
            image_mipmap_level<float, 4, Image::average_4_float, Image::renormalize_float>(rn, p_src, p_dst, p_width,
                                                                                          p_height);
            break;
        case Image::FORMAT_RH:
            image_mipmap_level<uint16_t, 1, Image::average_4_half, Image::renormalize_half>(false, p_src, p_dst,
                                                                                           p_width, p_height);
            break;
        case Image::FORMAT_RGH:
            image_mipmap_level<uint16_t, 2, Image::average_4_half, Image::renormalize_half>(false, p_src, p_dst,
                                                                                           p_width, p_height);
            break;
        case Image::FORMAT_RGBH:
            image_mipmap_level<uint16_t, 3, Image::average_4_half, Image::renormalize_half>(rn, p_src, p_dst,
                                                                                           p_width, p_height);
            break;
        case Image::FORMAT_RGBAH:
            image_mipmap_level<uint16_t, 4, Image::average_4_half, Image::renormalize_half>(rn, p_src, p_dst,
                                                                                           p_width, p_height);
            break;
        case Image::FORMAT_RGBE9995:
            image_mipmap_level<uint32_t, 1, Image::average_4_rgbe9995, Image::renormalize_rgbe9995>(
                rn, p_src, p_dst, p_width, p_height);
            break;
        default: break;
    }
}

Error Image::generate_mipmaps(bool p_renormalize) {
    ERR_FAIL_COND_V_MSG(!_can_modify(format), ERR_UNAVAILABLE,
                        "Cannot generate mipmaps in compressed or custom image formats.");
    ERR_FAIL_COND_V_MSG(is_locked(), ERR_UNAVAILABLE, "Cannot modify image when it is locked.");
    ERR_FAIL_COND_V_MSG(format == FORMAT_RGBA4444 || format == FORMAT_RGBA5551, ERR_UNAVAILABLE,
                        "Cannot generate mipmaps in custom image formats.");
    ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED,
                        "Cannot generate mipmaps with width or height equal to 0.");

    int mmcount;
    const int64_t size = _get_dst_image_size(width, height, format, mmcount);
    ERR_FAIL_COND_V(size > MAX_DATA_SIZE, ERR_OUT_OF_MEMORY);
    // A failed resize must stop the call before any level is written.
    Error err = data.resize(int(size));
    ERR_FAIL_COND_V(err != OK, err);

    PoolVector<uint8_t>::Write wp = data.write();
    uint8_t* base = wp.ptr();
    ERR_FAIL_NULL_V(base, ERR_OUT_OF_MEMORY);
    int prev_ofs = 0;
    int prev_w = width;
    int prev_h = height;
    for (int i = 1; i <= mmcount; i++) {
        const int ofs = int(get_image_mipmap_offset(width, height, format, i));
        image_build_mipmap_level(format, p_renormalize, base + prev_ofs, base + ofs, uint32_t(prev_w),
                                 uint32_t(prev_h));
        prev_ofs = ofs;
        prev_w = MAX(prev_w >> 1, 1);
        prev_h = MAX(prev_h >> 1, 1);
    }
    mipmaps = true;
    return OK;
}

void Image::clear_mipmaps() {
    if (!mipmaps) return;
    if (data.size() == 0) return;
    // The buffer cannot shrink while it is locked, and the image must not
    // claim a single level while the chain is still there.
    ERR_FAIL_COND_MSG(is_locked(), "Cannot modify image when it is locked.");
    const int64_t level0 = get_image_data_size(width, height, format, false);
    ERR_FAIL_COND(data.resize(int(level0)) != OK);
    mipmaps = false;
}
