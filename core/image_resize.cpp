// Changing an image's size in place: resampling, halving, cropping and the
// hq2x doubling. Each builds the new pixels apart and then takes them over.

#include <cmath>
#include <cstring>

#include "core/error_macros.h"
#include "core/image.h"
#include "core/image_hq2x.h"
#include "core/image_mipmap_builder.h"
#include "core/image_scalers.h"
#include "core/math/half_float.h"

typedef void (*ImageScaler)(const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t);

// The scaler instance of a format and mode: channel count from the pixel
// size within the format's family. Null for the packed formats.
static ImageScaler image_pick_scaler(Image::Format p_format, Image::Interpolation p_mode) {
#define IMAGE_SCALERS_OF(m_kernel, m_type) {&m_kernel<1, m_type>, &m_kernel<2, m_type>, &m_kernel<3, m_type>, &m_kernel<4, m_type>}
#define IMAGE_SCALER_FAMILY(m_kernel) {IMAGE_SCALERS_OF(m_kernel, uint8_t), IMAGE_SCALERS_OF(m_kernel, uint16_t), IMAGE_SCALERS_OF(m_kernel, float)}
    static const ImageScaler kernels[4][3][4] = {
        IMAGE_SCALER_FAMILY(_scale_nearest),
        IMAGE_SCALER_FAMILY(_scale_bilinear),
        IMAGE_SCALER_FAMILY(_scale_cubic),
        IMAGE_SCALER_FAMILY(_scale_lanczos),
    };
#undef IMAGE_SCALER_FAMILY
#undef IMAGE_SCALERS_OF
    int kernel;
    switch (p_mode) {
        case Image::INTERPOLATE_NEAREST: kernel = 0; break;
        case Image::INTERPOLATE_BILINEAR:
        case Image::INTERPOLATE_TRILINEAR: kernel = 1; break;
        case Image::INTERPOLATE_CUBIC: kernel = 2; break;
        case Image::INTERPOLATE_LANCZOS: kernel = 3; break;
        default: return nullptr;
    }
    if (p_format <= Image::FORMAT_RGBA8) {
        static const int byte_channels[6] = {1, 2, 1, 2, 3, 4};
        return kernels[kernel][0][byte_channels[p_format] - 1];
    }
    if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF)
        return kernels[kernel][2][p_format - Image::FORMAT_RF];
    if (p_format >= Image::FORMAT_RH && p_format <= Image::FORMAT_RGBAH)
        return kernels[kernel][1][p_format - Image::FORMAT_RH];
    return nullptr;
}

// The weighted mean of two equally sized levels into the second: bytes by
// the fixed-point weight a (out of 256), floats and halves by a / 256.
static void image_blend_levels(Image::Format p_format, const uint8_t* p_first, uint8_t* p_second, size_t p_bytes,
                               uint32_t p_a) {
    if (p_format <= Image::FORMAT_RGBA8) {
        for (size_t i = 0; i < p_bytes; i++)
            p_second[i] = uint8_t((uint32_t(p_first[i]) * p_a + uint32_t(p_second[i]) * (256 - p_a)) >> 8);
        return;
    }
    const float w = float(p_a) / 256.0f;
    if (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAF) {
        for (size_t i = 0; i + 4 <= p_bytes; i += 4) {
            float f, s;
            memcpy(&f, p_first + i, 4);
            memcpy(&s, p_second + i, 4);
            s = f * w + s * (1.0f - w);
            memcpy(p_second + i, &s, 4);
        }
        return;
    }
    for (size_t i = 0; i + 2 <= p_bytes; i += 2) {
        uint16_t f, s;
        memcpy(&f, p_first + i, 2);
        memcpy(&s, p_second + i, 2);
        s = float_to_half(half_to_float(f) * w + half_to_float(s) * (1.0f - w));
        memcpy(p_second + i, &s, 2);
    }
}

void Image::_resample_level0(Image& p_dst, int p_width, int p_height, Interpolation p_interpolation) {
    const ImageScaler scaler = image_pick_scaler(format, p_interpolation);
    ERR_FAIL_NULL(scaler);
    PoolVector<uint8_t>::Read r = data.read();
    const uint8_t* src = r.ptr();
    PoolVector<uint8_t>::Write w = p_dst.data.write();
    ERR_FAIL_NULL(w.ptr());

    if (p_interpolation != INTERPOLATE_TRILINEAR) {
        scaler(src, w.ptr(), uint32_t(width), uint32_t(height), uint32_t(p_width), uint32_t(p_height));
        return;
    }
    const float avg = (float(p_width) / float(width) + float(p_height) / float(height)) * 0.5f;
    if (avg >= 1.0f || !mipmaps) {
        scaler(src, w.ptr(), uint32_t(width), uint32_t(height), uint32_t(p_width), uint32_t(p_height));
        return;
    }
    const float level = logf(1.0f / avg) / 0.6931472f;
    const int count = get_mipmap_count();
    const int first = MIN(int(floorf(level)), count);
    const int second = MIN(int(ceilf(level)), count);
    const float weight = 1.0f - (level - float(first));

    int ofs, lw, lh;
    _get_mipmap_offset_and_size(first, ofs, lw, lh);
    // Level sides halve down to 1 here, whatever the format's minimum.
    lw = MAX(width >> first, 1);
    lh = MAX(height >> first, 1);
    scaler(src + ofs, w.ptr(), uint32_t(lw), uint32_t(lh), uint32_t(p_width), uint32_t(p_height));
    if (first == second) return;

    Image other(p_width, p_height, false, format);
    ERR_FAIL_COND(other.empty());
    PoolVector<uint8_t>::Write ow = other.data.write();
    ERR_FAIL_NULL(ow.ptr());
    _get_mipmap_offset_and_size(second, ofs, lw, lh);
    lw = MAX(width >> second, 1);
    lh = MAX(height >> second, 1);
    scaler(src + ofs, ow.ptr(), uint32_t(lw), uint32_t(lh), uint32_t(p_width), uint32_t(p_height));
    const uint32_t a = uint32_t(MIN(int(weight * 256.0f), 256));
    image_blend_levels(format, w.ptr(), ow.ptr(), size_t(p_dst.data.size()), a);
    ow.release();
    w.release();
    p_dst.data = other.data;
}

// The packed formats have no kernel: they are resampled as float colours
// and packed again, so they scale like every other format.
void Image::_resize_through_colors(int p_width, int p_height, Interpolation p_interpolation) {
    Image level0;
    {
        const int64_t size0 = get_image_data_size(width, height, format, false);
        PoolVector<uint8_t> copy;
        ERR_FAIL_COND(copy.resize(int(size0)) != OK);
        {
            PoolVector<uint8_t>::Read r = data.read();
            PoolVector<uint8_t>::Write w = copy.write();
            ERR_FAIL_NULL(w.ptr());
            memcpy(w.ptr(), r.ptr(), size_t(size0));
        }
        level0.create(width, height, false, format, copy);
    }
    ERR_FAIL_COND(level0.empty());
    const Format original = format;
    level0.convert(FORMAT_RGBAF);
    level0.resize(p_width, p_height, p_interpolation == INTERPOLATE_TRILINEAR ? INTERPOLATE_BILINEAR : p_interpolation);
    level0.convert(original);
    ERR_FAIL_COND(level0.get_width() != p_width || level0.get_height() != p_height || level0.format != original);
    const bool had_mipmaps = mipmaps;
    _take_over(level0);
    if (had_mipmaps) generate_mipmaps();
}

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
    ERR_FAIL_COND_MSG(data.size() == 0,
                      "Cannot resize image before creating it, use create() or create_from_data() first.");
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot resize in compressed or custom image formats.");
    ERR_FAIL_COND_MSG(is_locked(), "Cannot resize image when it is locked.");
    ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
    ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
    ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, "Image width cannot be greater than " + itos(MAX_WIDTH) + ".");
    ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, "Image height cannot be greater than " + itos(MAX_HEIGHT) + ".");
    ERR_FAIL_INDEX_MSG(p_interpolation, INTERPOLATE_LANCZOS + 1, "Invalid interpolation mode.");

    if (p_width == width && p_height == height) return;

    if (format == FORMAT_RGBA4444 || format == FORMAT_RGBA5551 || format == FORMAT_RGBE9995) {
        _resize_through_colors(p_width, p_height, p_interpolation);
        return;
    }

    Image dst(p_width, p_height, false, format);
    ERR_FAIL_COND(dst.empty());
    const bool had_mipmaps = mipmaps;
    _resample_level0(dst, p_width, p_height, p_interpolation);
    if (had_mipmaps) dst.generate_mipmaps();
    _take_over(dst);
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot resize in compressed or custom image formats.");
    int w = int(next_power_of_2(uint32_t(width)));
    int h = int(next_power_of_2(uint32_t(height)));
    if (p_square) w = h = MAX(w, h);
    if (w == width && h == height) return;
    resize(w, h, p_interpolation);
}

// The 2 by 2 reduction of the packed 16-bit formats, field by field with
// the rounding of the byte formats.
static void image_shrink_packed16(Image::Format p_format, const uint8_t* p_src, uint8_t* p_dst, int p_width,
                                  int p_new_w, int p_new_h) {
    static const int fields_4444[4][2] = {{12, 0xF}, {8, 0xF}, {4, 0xF}, {0, 0xF}};
    static const int fields_5551[4][2] = {{11, 0x1F}, {6, 0x1F}, {1, 0x1F}, {0, 0x1}};
    const int(*fields)[2] = p_format == Image::FORMAT_RGBA4444 ? fields_4444 : fields_5551;
    for (int y = 0; y < p_new_h; y++) {
        for (int x = 0; x < p_new_w; x++) {
            uint16_t px[4];
            memcpy(&px[0], p_src + (size_t(y * 2) * p_width + x * 2) * 2, 2);
            memcpy(&px[1], p_src + (size_t(y * 2) * p_width + x * 2 + 1) * 2, 2);
            memcpy(&px[2], p_src + (size_t(y * 2 + 1) * p_width + x * 2) * 2, 2);
            memcpy(&px[3], p_src + (size_t(y * 2 + 1) * p_width + x * 2 + 1) * 2, 2);
            uint32_t out = 0;
            for (int f = 0; f < 4; f++) {
                const int shift = fields[f][0], mask = fields[f][1];
                uint32_t sum = 2;
                for (int k = 0; k < 4; k++) sum += (px[k] >> shift) & mask;
                out |= ((sum >> 2) & uint32_t(mask)) << shift;
            }
            const uint16_t o = uint16_t(out);
            memcpy(p_dst + (size_t(y) * p_new_w + x) * 2, &o, 2);
        }
    }
}

void Image::shrink_x2() {
    ERR_FAIL_COND(!_can_modify(format));
    ERR_FAIL_COND_MSG(is_locked(), "Cannot modify image when it is locked.");
    ERR_FAIL_COND(data.size() == 0);

    if (mipmaps) {
        const int ofs = get_mipmap_offset(1);
        // A 1 by 1 image has no level 1 to become level 0.
        ERR_FAIL_COND(ofs <= 0);
        const int new_size = data.size() - ofs;
        ERR_FAIL_COND(new_size <= 0);
        PoolVector<uint8_t> new_img;
        ERR_FAIL_COND(new_img.resize(new_size) != OK);
        {
            PoolVector<uint8_t>::Write w = new_img.write();
            PoolVector<uint8_t>::Read r = data.read();
            ERR_FAIL_NULL(w.ptr());
            memcpy(w.ptr(), r.ptr() + ofs, size_t(new_size));
        }
        width = MAX(width / 2, 1);
        height = MAX(height / 2, 1);
        data = new_img;
        return;
    }

    const int new_w = width / 2;
    const int new_h = height / 2;
    const int ps = get_format_pixel_size(format);
    const int new_size = new_w * new_h * ps;
    ERR_FAIL_COND(new_size == 0);
    PoolVector<uint8_t> new_img;
    ERR_FAIL_COND(new_img.resize(new_size) != OK);
    {
        PoolVector<uint8_t>::Write w = new_img.write();
        PoolVector<uint8_t>::Read r = data.read();
        ERR_FAIL_NULL(w.ptr());
        if (format == FORMAT_RGBA4444 || format == FORMAT_RGBA5551)
            image_shrink_packed16(format, r.ptr(), w.ptr(), width, new_w, new_h);
        else
            image_build_mipmap_level(format, false, r.ptr(), w.ptr(), uint32_t(width), uint32_t(height));
    }
    width = new_w;
    height = new_h;
    data = new_img;
}

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot crop in compressed or custom image formats.");
    ERR_FAIL_COND_MSG(is_locked(), "Cannot modify image when it is locked.");
    ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
    ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
    ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
    ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
    ERR_FAIL_COND_MSG(int64_t(p_x) + p_width > MAX_WIDTH, "End x position cannot be greater than " + itos(MAX_WIDTH) + ".");
    ERR_FAIL_COND_MSG(int64_t(p_y) + p_height > MAX_HEIGHT,
                      "End y position cannot be greater than " + itos(MAX_HEIGHT) + ".");

    if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) return;

    const int ps = get_format_pixel_size(format);
    Image dst(p_width, p_height, false, format);
    ERR_FAIL_COND(dst.empty());
    {
        PoolVector<uint8_t>::Read r = data.read();
        PoolVector<uint8_t>::Write w = dst.data.write();
        ERR_FAIL_NULL(w.ptr());
        const uint8_t* src = r.ptr();
        // Anything beyond the right or bottom edge stays zero.
        const int rows = MAX(MIN(p_y + p_height, height) - p_y, 0);
        const int cols = MAX(MIN(p_x + p_width, width) - p_x, 0);
        if (src) {
            for (int y = 0; y < rows; y++) {
                memcpy(w.ptr() + size_t(y) * p_width * ps, src + (size_t(y + p_y) * width + p_x) * ps,
                       size_t(cols) * ps);
            }
        }
    }
    if (mipmaps) dst.generate_mipmaps();
    _take_over(dst);
}

void Image::crop(int p_width, int p_height) { crop_from_point(0, 0, p_width, p_height); }

void Image::expand_x2_hq2x() {
    ERR_FAIL_COND(!_can_modify(format));
    ERR_FAIL_COND_MSG(is_locked(), "Cannot modify image when it is locked.");
    // Twice the sides must still be a valid image.
    ERR_FAIL_COND_MSG(int64_t(width) * 2 > MAX_WIDTH || int64_t(height) * 2 > MAX_HEIGHT,
                      "Image width and height doubled cannot be greater than " + itos(MAX_WIDTH) + ".");

    const Format current = format;
    const bool used_mipmaps = mipmaps;
    if (used_mipmaps) clear_mipmaps();
    if (current != FORMAT_RGBA8) convert(FORMAT_RGBA8);
    ERR_FAIL_COND(format != FORMAT_RGBA8);
    ERR_FAIL_COND(data.size() == 0);

    PoolVector<uint8_t> dest;
    ERR_FAIL_COND(dest.resize(width * height * 16) != OK);
    {
        PoolVector<uint8_t>::Read r = data.read();
        PoolVector<uint8_t>::Write w = dest.write();
        ERR_FAIL_NULL(w.ptr());
        constexpr uint32_t luma_threshold = 48, chroma_u_threshold = 7, chroma_v_threshold = 6, alpha_threshold = 80;
        hq2x_resize(reinterpret_cast<const uint32_t*>(r.ptr()), uint32_t(width), uint32_t(height),
                    reinterpret_cast<uint32_t*>(w.ptr()), luma_threshold, chroma_u_threshold, chroma_v_threshold,
                    alpha_threshold, false, false);
    }
    width *= 2;
    height *= 2;
    data = dest;
    if (current != FORMAT_RGBA8) convert(current);
    if (used_mipmaps) generate_mipmaps();
}
