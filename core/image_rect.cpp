// Copying, blending, filling and mirroring rectangles of level 0.

#include <cstring>

#include "core/error_macros.h"
#include "core/image.h"

// A source rectangle and destination point, clipped to both images.
struct ImageBlitArea {
    int sx, sy, dx, dy, w, h;
};

static bool image_clip_blit(const Rect2& p_src_rect, const Point2& p_dest, int p_src_w, int p_src_h, int p_dst_w,
                            int p_dst_h, ImageBlitArea& r_area) {
    int sx = int(p_src_rect.position.x), sy = int(p_src_rect.position.y);
    int sw = int(p_src_rect.size.x), sh = int(p_src_rect.size.y);
    int dx = int(p_dest.x), dy = int(p_dest.y);
    if (sx < 0) {
        dx -= sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        sh += sy;
        sy = 0;
    }
    if (dx < 0) {
        sx -= dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        sh += dy;
        dy = 0;
    }
    r_area.w = MIN(MIN(p_src_w - sx, p_dst_w - dx), sw);
    r_area.h = MIN(MIN(p_src_h - sy, p_dst_h - dy), sh);
    r_area.sx = sx;
    r_area.sy = sy;
    r_area.dx = dx;
    r_area.dy = dy;
    return r_area.w > 0 && r_area.h > 0;
}

void Image::blit_rect(const Ref<Image>& p_src, const Rect2& p_src_rect, const Point2& p_dest) {
    ERR_FAIL_COND_MSG(p_src.is_null(), "It's not a reference to a valid Image object.");
    _blit_rect(p_src.ptr(), p_src_rect, p_dest);
}

void Image::_blit_rect(const Image* p_src, const Rect2& p_src_rect, const Point2& p_dest) {
    const int dsize = data.size();
    const int srcdsize = p_src->data.size();
    ERR_FAIL_COND(dsize == 0);
    ERR_FAIL_COND(srcdsize == 0);
    ERR_FAIL_COND(format != p_src->format);
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot blit_rect in compressed or custom image formats.");

    ImageBlitArea area;
    if (!image_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, area)) return;

    const int ps = get_format_pixel_size(format);
    // Blitting from itself: the source must be read from the buffer being
    // written, so the write access is taken first and read through.
    PoolVector<uint8_t>::Write wp = data.write();
    uint8_t* dst = wp.ptr();
    ERR_FAIL_NULL(dst);
    PoolVector<uint8_t>::Read rp = p_src->data.read();
    const uint8_t* src = p_src == this ? dst : rp.ptr();
    for (int i = 0; i < area.h; i++) {
        for (int j = 0; j < area.w; j++) {
            const size_t src_ofs = (size_t(area.sy + i) * p_src->width + area.sx + j) * ps;
            const size_t dst_ofs = (size_t(area.dy + i) * width + area.dx + j) * ps;
            memmove(dst + dst_ofs, src + src_ofs, size_t(ps));
        }
    }
}

void Image::blit_rect_mask(const Ref<Image>& p_src, const Ref<Image>& p_mask, const Rect2& p_src_rect,
                           const Point2& p_dest) {
    ERR_FAIL_COND_MSG(p_src.is_null(), "It's not a reference to a valid Image object.");
    ERR_FAIL_COND_MSG(p_mask.is_null(), "It's not a reference to a valid Image object.");
    ERR_FAIL_COND(data.size() == 0);
    ERR_FAIL_COND(p_src->data.size() == 0);
    ERR_FAIL_COND(p_mask->data.size() == 0);
    ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
    ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
    ERR_FAIL_COND(format != p_src->format);
    // Copying whole pixels of a block format would run past its data.
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot blit_rect_mask in compressed or custom image formats.");

    ImageBlitArea area;
    if (!image_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, area)) return;

    const int ps = get_format_pixel_size(format);
    Image* mask = const_cast<Image*>(p_mask.ptr());
    mask->lock();
    PoolVector<uint8_t>::Write wp = data.write();
    uint8_t* dst = wp.ptr();
    PoolVector<uint8_t>::Read rp = p_src->data.read();
    const uint8_t* src = p_src.ptr() == this ? dst : rp.ptr();
    if (dst) {
        for (int i = 0; i < area.h; i++) {
            for (int j = 0; j < area.w; j++) {
                const int src_x = area.sx + j, src_y = area.sy + i;
                if (mask->get_pixel(src_x, src_y).a == 0) continue;
                const size_t src_ofs = (size_t(src_y) * p_src->width + src_x) * ps;
                const size_t dst_ofs = (size_t(area.dy + i) * width + area.dx + j) * ps;
                memmove(dst + dst_ofs, src + src_ofs, size_t(ps));
            }
        }
    }
    wp.release();
    rp.release();
    mask->unlock();
}

// Source over destination, with colours weighted by their alphas.
static inline Color image_blend_over(const Color& p_dst, const Color& p_src) {
    const float inv = 1.0f - p_src.a;
    const float a = p_dst.a * inv + p_src.a;
    if (a == 0.0f) return Color(0, 0, 0, 0);
    return Color((p_dst.r * p_dst.a * inv + p_src.r * p_src.a) / a,
                 (p_dst.g * p_dst.a * inv + p_src.g * p_src.a) / a,
                 (p_dst.b * p_dst.a * inv + p_src.b * p_src.a) / a, a);
}

void Image::blend_rect(const Ref<Image>& p_src, const Rect2& p_src_rect, const Point2& p_dest) {
    ERR_FAIL_COND_MSG(p_src.is_null(), "It's not a reference to a valid Image object.");
    ERR_FAIL_COND(data.size() == 0);
    ERR_FAIL_COND(p_src->data.size() == 0);
    ERR_FAIL_COND(format != p_src->format);

    ImageBlitArea area;
    if (!image_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, area)) return;

    Image* src = const_cast<Image*>(p_src.ptr());
    lock();
    src->lock();
    for (int i = 0; i < area.h; i++) {
        for (int j = 0; j < area.w; j++) {
            const Color sc = src->get_pixel(area.sx + j, area.sy + i);
            if (sc.a == 0) continue;
            const int dx = area.dx + j, dy = area.dy + i;
            set_pixel(dx, dy, image_blend_over(get_pixel(dx, dy), sc));
        }
    }
    src->unlock();
    unlock();
}

void Image::blend_rect_mask(const Ref<Image>& p_src, const Ref<Image>& p_mask, const Rect2& p_src_rect,
                            const Point2& p_dest) {
    ERR_FAIL_COND_MSG(p_src.is_null(), "It's not a reference to a valid Image object.");
    ERR_FAIL_COND_MSG(p_mask.is_null(), "It's not a reference to a valid Image object.");
    ERR_FAIL_COND(data.size() == 0);
    ERR_FAIL_COND(p_src->data.size() == 0);
    ERR_FAIL_COND(p_mask->data.size() == 0);
    ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
    ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
    ERR_FAIL_COND(format != p_src->format);

    ImageBlitArea area;
    if (!image_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, area)) return;

    Image* src = const_cast<Image*>(p_src.ptr());
    Image* mask = const_cast<Image*>(p_mask.ptr());
    lock();
    src->lock();
    mask->lock();
    for (int i = 0; i < area.h; i++) {
        for (int j = 0; j < area.w; j++) {
            const int src_x = area.sx + j, src_y = area.sy + i;
            if (mask->get_pixel(src_x, src_y).a == 0) continue;
            const Color sc = src->get_pixel(src_x, src_y);
            if (sc.a == 0) continue;
            const int dx = area.dx + j, dy = area.dy + i;
            set_pixel(dx, dy, image_blend_over(get_pixel(dx, dy), sc));
        }
    }
    mask->unlock();
    src->unlock();
    unlock();
}

// Copies the pattern at the start of the run over the whole run, doubling
// the copied length each time.
static void image_repeat_pattern(uint8_t* p_dst, size_t p_pattern, size_t p_total) {
    size_t done = p_pattern;
    while (done < p_total) {
        const size_t n = MIN(done, p_total - done);
        memcpy(p_dst + done, p_dst, n);
        done += n;
    }
}

void Image::fill(const Color& p_color) {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot fill in compressed or custom image formats.");
    if (data.size() == 0) return;
    lock();
    set_pixel(0, 0, p_color);
    uint8_t* dst = write_lock.ptr();
    if (dst) {
        const size_t ps = size_t(get_format_pixel_size(format));
        image_repeat_pattern(dst, ps, ps * size_t(width) * size_t(height));
    }
    unlock();
}

void Image::fill_rect(const Rect2& p_rect, const Color& p_color) {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot fill rect in compressed or custom image formats.");
    Rect2 r = p_rect;
    if (r.size.x < 0) {
        r.position.x += r.size.x;
        r.size.x = -r.size.x;
    }
    if (r.size.y < 0) {
        r.position.y += r.size.y;
        r.size.y = -r.size.y;
    }
    int x0 = int(r.position.x), y0 = int(r.position.y);
    int x1 = x0 + int(r.size.x), y1 = y0 + int(r.size.y);
    x0 = MAX(x0, 0);
    y0 = MAX(y0, 0);
    x1 = MIN(x1, width);
    y1 = MIN(y1, height);
    if (x1 <= x0 || y1 <= y0 || data.size() == 0) return;

    lock();
    set_pixel(x0, y0, p_color);
    uint8_t* base = write_lock.ptr();
    if (base) {
        const size_t ps = size_t(get_format_pixel_size(format));
        const size_t row_bytes = size_t(width) * ps;
        uint8_t* first = base + size_t(y0) * row_bytes + size_t(x0) * ps;
        const size_t run = size_t(x1 - x0) * ps;
        if (x0 == 0 && x1 == width) {
            // Whole rows: the rectangle is one contiguous run.
            image_repeat_pattern(first, ps, run * size_t(y1 - y0));
        } else {
            image_repeat_pattern(first, ps, run);
            for (int y = y0 + 1; y < y1; y++) memcpy(first + size_t(y - y0) * row_bytes, first, run);
        }
    }
    unlock();
}

void Image::flip_x() {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot flip_x in compressed or custom image formats.");
    const bool used_mipmaps = mipmaps;
    if (used_mipmaps && data.size()) clear_mipmaps();
    if (data.size() == 0) return;
    {
        PoolVector<uint8_t>::Write w = data.write();
        uint8_t* p = w.ptr();
        ERR_FAIL_NULL(p);
        const int ps = get_format_pixel_size(format);
        uint8_t tmp[16];
        for (int y = 0; y < height; y++) {
            uint8_t* row = p + size_t(y) * width * ps;
            for (int x = 0; x < width / 2; x++) {
                uint8_t* a = row + size_t(x) * ps;
                uint8_t* b = row + size_t(width - x - 1) * ps;
                memcpy(tmp, a, ps);
                memcpy(a, b, ps);
                memcpy(b, tmp, ps);
            }
        }
    }
    if (used_mipmaps) generate_mipmaps();
}

void Image::flip_y() {
    ERR_FAIL_COND_MSG(!_can_modify(format), "Cannot flip_y in compressed or custom image formats.");
    const bool used_mipmaps = mipmaps;
    if (used_mipmaps && data.size()) clear_mipmaps();
    if (data.size() == 0) return;
    {
        PoolVector<uint8_t>::Write w = data.write();
        uint8_t* p = w.ptr();
        ERR_FAIL_NULL(p);
        const size_t row_bytes = size_t(width) * get_format_pixel_size(format);
        uint8_t tmp[256];
        for (int y = 0; y < height / 2; y++) {
            uint8_t* a = p + size_t(y) * row_bytes;
            uint8_t* b = p + size_t(height - y - 1) * row_bytes;
            for (size_t done = 0; done < row_bytes; done += sizeof(tmp)) {
                const size_t n = MIN(sizeof(tmp), row_bytes - done);
                memcpy(tmp, a + done, n);
                memcpy(a + done, b + done, n);
                memcpy(b + done, tmp, n);
            }
        }
    }
    if (used_mipmaps) generate_mipmaps();
}

Ref<Image> Image::get_rect(const Rect2& p_area) const {
    Ref<Image> img = memnew(Image(int(p_area.size.x), int(p_area.size.y), mipmaps, format));
    img->_blit_rect(this, p_area, Point2(0, 0));
    return img;
}
