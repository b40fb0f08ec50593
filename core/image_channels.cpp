// Looking at and rewriting the channels of level 0: alpha and channel
// analyses, colour-space and normal-map transforms.

#include <cmath>

#include "core/error_macros.h"
#include "core/image.h"

// floor(255 * L(i / 255)) with L the sRGB decoding curve of IEC 61966-2-1.
static const uint8_t image_srgb2lin[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4,
    4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 14, 14,
    15, 15, 16, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 22, 22, 23, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29,
    29, 30, 31, 31, 32, 33, 33, 34, 35, 36, 36, 37, 38, 38, 39, 40, 41, 42, 42, 43, 44, 45, 46, 47, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71, 72, 73, 74, 75, 76,
    77, 78, 80, 81, 82, 83, 84, 85, 87, 88, 89, 90, 92, 93, 94, 95, 97, 98, 99, 101, 102, 103, 105, 106, 107, 109,
    110, 112, 113, 114, 116, 117, 119, 120, 122, 123, 125, 126, 128, 129, 131, 132, 134, 135, 137, 139, 140, 142,
    144, 145, 147, 148, 150, 152, 153, 155, 157, 159, 160, 162, 164, 166, 167, 169, 171, 173, 175, 176, 178, 180,
    182, 184, 186, 188, 190, 192, 193, 195, 197, 199, 201, 203, 205, 207, 209, 211, 213, 215, 218, 220, 222, 224,
    226, 228, 230, 232, 235, 237, 239, 241, 243, 245, 248, 250, 252, 255
};

Image::DetectChannels Image::get_detected_channels() {
    ERR_FAIL_COND_V(data.size() == 0, DETECTED_RGBA);
    ERR_FAIL_COND_V(is_compressed(), DETECTED_RGBA);
    bool r = false, g = false, b = false, a = false, c = false;
    lock();
    for (int i = 0; i < width; i++) {
        for (int j = 0; j < height; j++) {
            const Color col = get_pixel(i, j);
            if (double(col.r) > 0.001) r = true;
            if (double(col.g) > 0.001) g = true;
            if (double(col.b) > 0.001) b = true;
            if (double(col.a) < 0.999) a = true;
            if (col.r != col.b || col.r != col.g || col.b != col.g) c = true;
        }
    }
    unlock();
    if (!a && !c) return DETECTED_L;
    if (a && !c) return DETECTED_LA;
    if (r && !g && !b && !a) return DETECTED_R;
    if (r && g && !b && !a) return DETECTED_RG;
    if (r && g && b && !a) return DETECTED_RGB;
    return DETECTED_RGBA;
}

void Image::optimize_channels() {
    switch (get_detected_channels()) {
        case DETECTED_L: convert(FORMAT_L8); break;
        case DETECTED_LA: convert(FORMAT_LA8); break;
        case DETECTED_R: convert(FORMAT_R8); break;
        case DETECTED_RG: convert(FORMAT_RG8); break;
        case DETECTED_RGB: convert(FORMAT_RGB8); break;
        case DETECTED_RGBA: convert(FORMAT_RGBA8); break;
    }
}

Image::AlphaMode Image::detect_alpha() const {
    const int len = data.size();
    if (len == 0) return ALPHA_NONE;
    const int64_t level0 = get_image_data_size(width, height, format, false);
    PoolVector<uint8_t>::Read r = data.read();
    const uint8_t* p = r.ptr();
    int step = 0;
    if (format == FORMAT_LA8) step = 2;
    if (format == FORMAT_RGBA8) step = 4;
    if (step) {
        bool bit = false;
        for (int64_t i = step - 1; i < level0 && i < len; i += step) {
            const uint8_t a = p[i];
            if (a <= 1) {
                bit = true;
            } else if (a < 254) {
                return ALPHA_BLEND;
            }
        }
        return bit ? ALPHA_BIT : ALPHA_NONE;
    }
    if (format == FORMAT_DXT3 || format == FORMAT_DXT5 || format == FORMAT_PVRTC2A || format == FORMAT_PVRTC4A)
        return ALPHA_BLEND;
    return ALPHA_NONE;
}

bool Image::is_invisible() const {
    if (format == FORMAT_L8 || format == FORMAT_RG8 || format == FORMAT_RGB8) return false;
    const int len = data.size();
    if (len == 0) return true;
    int step = 0;
    if (format == FORMAT_LA8) step = 2;
    if (format == FORMAT_RGBA8) step = 4;
    if (step) {
        const int64_t level0 = get_image_data_size(width, height, format, false);
        PoolVector<uint8_t>::Read r = data.read();
        for (int64_t i = step - 1; i < level0 && i < len; i += step) {
            if (r[int(i)] != 0) return false;
        }
        return true;
    }
    if (format == FORMAT_DXT3 || format == FORMAT_DXT5 || format == FORMAT_PVRTC2A || format == FORMAT_PVRTC4A)
        return false;
    return true;
}

Rect2 Image::get_used_rect() const {
    if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBAF && format != FORMAT_RGBAH &&
        format != FORMAT_RGBA4444 && format != FORMAT_RGBA5551)
        return Rect2(Point2(), Size2(float(width), float(height)));
    if (data.size() == 0) return Rect2();

    // Reading needs the lock; the caller's image comes back unlocked.
    Image* self = const_cast<Image*>(this);
    self->lock();
    int minx = 0xFFFFFF, miny = 0xFFFFFFF;
    int maxx = -1, maxy = -1;
    for (int j = 0; j < height; j++) {
        for (int i = 0; i < width; i++) {
            if (!(get_pixel(i, j).a > 0)) continue;
            if (i > maxx) maxx = i;
            if (j > maxy) maxy = j;
            if (i < minx) minx = i;
            if (j < miny) miny = j;
        }
    }
    self->unlock();
    if (maxx == -1) return Rect2();
    return Rect2(float(minx), float(miny), float(maxx - minx + 1), float(maxy - miny + 1));
}

void Image::premultiply_alpha() {
    if (data.size() == 0 || format != FORMAT_RGBA8) return;
    PoolVector<uint8_t>::Write w = data.write();
    uint8_t* p = w.ptr();
    ERR_FAIL_NULL(p);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; i++) {
        uint8_t* px = p + i * 4;
        const uint32_t a = px[3];
        px[0] = uint8_t((uint32_t(px[0]) * a) >> 8);
        px[1] = uint8_t((uint32_t(px[1]) * a) >> 8);
        px[2] = uint8_t((uint32_t(px[2]) * a) >> 8);
    }
}

void Image::fix_alpha_edges() {
    ERR_FAIL_COND(!_can_modify(format));
    ERR_FAIL_COND_MSG(is_locked(), "Cannot modify image when it is locked.");
    if (data.size() == 0 || format != FORMAT_RGBA8) return;

    // Reads come from the pixels as they were before the call.
    const PoolVector<uint8_t> before = data;
    PoolVector<uint8_t>::Read r = before.read();
    PoolVector<uint8_t>::Write w = data.write();
    ERR_FAIL_NULL(w.ptr());
    const uint8_t* src = r.ptr();
    uint8_t* dst = w.ptr();

    constexpr int alpha_threshold = 20;
    constexpr int radius = 4; // the window scanned for an opaque neighbour
    constexpr int far = radius * radius * 4;
    for (int i = 0; i < height; i++) {
        for (int j = 0; j < width; j++) {
            const uint8_t* here = &src[(size_t(i) * width + j) * 4];
            if (here[3] >= alpha_threshold) continue;
            int closest_dist = far;
            const uint8_t* closest = nullptr;
            const int from_y = MAX(i - radius, 0), to_y = MIN(i + radius, height - 1);
            const int from_x = MAX(j - radius, 0), to_x = MIN(j + radius, width - 1);
            for (int k = from_y; k <= to_y; k++) {
                for (int l = from_x; l <= to_x; l++) {
                    const int dy = i - k, dx = j - l;
                    const int dist = dy * dy + dx * dx;
                    if (dist >= closest_dist) continue;
                    const uint8_t* rp = &src[(size_t(k) * width + l) * 4];
                    if (rp[3] < alpha_threshold) continue;
                    closest_dist = dist;
                    closest = rp;
                }
            }
            if (closest) {
                uint8_t* out = &dst[(size_t(i) * width + j) * 4];
                out[0] = closest[0];
                out[1] = closest[1];
                out[2] = closest[2];
            }
        }
    }
}

void Image::srgb_to_linear() {
    if (data.size() == 0) return;
    ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
    const int step = format == FORMAT_RGBA8 ? 4 : 3;
    PoolVector<uint8_t>::Write w = data.write();
    uint8_t* p = w.ptr();
    ERR_FAIL_NULL(p);
    const int count = data.size() / step;
    for (int i = 0; i < count; i++) {
        p[i * step + 0] = image_srgb2lin[p[i * step + 0]];
        p[i * step + 1] = image_srgb2lin[p[i * step + 1]];
        p[i * step + 2] = image_srgb2lin[p[i * step + 2]];
    }
}

static float image_linear_to_srgb(float p_v) {
    if (p_v < 0.0031308f) return float(12.92 * double(p_v));
    return float(1.055 * double(powf(p_v, float(1.0 / 2.4))) - 0.055);
}

Ref<Image> Image::rgbe_to_srgb() {
    if (data.size() == 0) return Ref<Image>();
    ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());
    Ref<Image> new_image;
    new_image.instance();
    new_image->create(width, height, false, FORMAT_RGB8);
    lock();
    new_image->lock();
    for (int row = 0; row < height; row++) {
        for (int col = 0; col < width; col++) {
            const Color c = get_pixel(col, row);
            new_image->set_pixel(
                col, row, Color(image_linear_to_srgb(c.r), image_linear_to_srgb(c.g), image_linear_to_srgb(c.b), c.a));
        }
    }
    unlock();
    new_image->unlock();
    if (has_mipmaps()) new_image->generate_mipmaps();
    return new_image;
}

void Image::normalize() {
    const bool used_mipmaps = has_mipmaps();
    if (used_mipmaps) clear_mipmaps();
    lock();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            Color c = get_pixel(x, y);
            float vx = c.r * 2.0f - 1.0f, vy = c.g * 2.0f - 1.0f, vz = c.b * 2.0f - 1.0f;
            const float len_sq = vx * vx + vy * vy + vz * vz;
            if (len_sq == 0.0f) {
                c.r = c.g = c.b = 0.5f;
            } else {
                const float len = sqrtf(len_sq);
                c.r = vx / len * 0.5f + 0.5f;
                c.g = vy / len * 0.5f + 0.5f;
                c.b = vz / len * 0.5f + 0.5f;
            }
            set_pixel(x, y, c);
        }
    }
    unlock();
    if (used_mipmaps) generate_mipmaps(true);
}

void Image::normalmap_to_xy() {
    convert(FORMAT_RGBA8);
    // A refused conversion (locked, block-compressed) leaves bytes that are
    // not four a pixel: rearranging them would run off the pixels.
    ERR_FAIL_COND(format != FORMAT_RGBA8);
    {
        const int len = data.size() / 4;
        PoolVector<uint8_t>::Write w = data.write();
        uint8_t* p = w.ptr();
        ERR_FAIL_NULL(p);
        for (int i = 0; i < len; i++) {
            p[i * 4 + 3] = p[i * 4 + 0]; // x in alpha
            p[i * 4 + 0] = p[i * 4 + 1]; // y in red, green and blue
            p[i * 4 + 2] = p[i * 4 + 1];
        }
    }
    convert(FORMAT_LA8);
}

// A normal component in -1..1 as a byte, truncated; heights that are not
// finite give no number and count as 0.
static uint8_t image_normal_byte(float p_n) {
    const double v = 127.5 + 127.5 * double(p_n);
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : uint8_t(v);
}

void Image::bumpmap_to_normalmap(float bump_scale) {
    ERR_FAIL_COND(!_can_modify(format));
    ERR_FAIL_COND_MSG(is_locked(), "Cannot modify image when it is locked.");
    if (mipmaps && data.size()) clear_mipmaps();
    convert(FORMAT_RF);
    ERR_FAIL_COND(data.size() == 0);
    ERR_FAIL_COND(format != FORMAT_RF);

    PoolVector<uint8_t> result;
    ERR_FAIL_COND(result.resize(width * height * 4) != OK);
    {
        PoolVector<uint8_t>::Read rp = data.read();
        PoolVector<uint8_t>::Write wp = result.write();
        ERR_FAIL_NULL(wp.ptr());
        const float* read_ptr = reinterpret_cast<const float*>(rp.ptr());
        uint8_t* write_ptr = wp.ptr();
        for (int ty = 0; ty < height; ty++) {
            const int py = (ty + 1) % height;
            for (int tx = 0; tx < width; tx++) {
                const int px = (tx + 1) % width;
                const float here = read_ptr[ty * width + tx];
                const float to_right = read_ptr[ty * width + px];
                const float to_bottom = read_ptr[py * width + tx];
                const float ax = (to_right - here) * bump_scale;
                const float by = (here - to_bottom) * bump_scale;
                float nx = -ax, ny = -by, nz = 1.0f;
                const float len = sqrtf(nx * nx + ny * ny + nz * nz);
                nx /= len;
                ny /= len;
                nz /= len;
                uint8_t* out = &write_ptr[(size_t(ty) * width + tx) * 4];
                out[0] = image_normal_byte(nx);
                out[1] = image_normal_byte(ny);
                out[2] = image_normal_byte(nz);
                out[3] = 255;
            }
        }
    }
    format = FORMAT_RGBA8;
    data = result;
    mipmaps = false;
}
