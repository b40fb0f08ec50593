#pragma once

// Texture: the abstract base of every two-dimensional texture. It keeps no
// state; each kind answers its size, flags, alpha, pixel data and the
// rendering server's texture that shows it, and the default drawing puts
// that texture into a canvas item through the rendering server. Canvas
// items, controls and style boxes draw any texture through these calls
// without knowing its kind.

#include "core/color.h"
#include "core/image.h"
#include "core/math/rect2.h"
#include "core/resource.h"

class Texture : public Resource {
    ORVCLASS(Texture, Resource);

protected:
    static void _bind_methods();

public:
    // The rendering server's texture flags, with the same values, so a
    // texture hands its flags to the server unchanged.
    enum Flags : uint32_t {
        FLAG_MIPMAPS = 1,
        FLAG_REPEAT = 2,
        FLAG_FILTER = 4,
        FLAG_ANISOTROPIC_FILTER = 8,
        FLAG_CONVERT_TO_LINEAR = 16,
        FLAG_MIRRORED_REPEAT = 32,
        FLAG_VIDEO_SURFACE = 2048,
        FLAGS_DEFAULT = FLAG_MIPMAPS | FLAG_REPEAT | FLAG_FILTER,
    };

    // Whatever the kind, a saved texture is recorded as "Texture".
    String get_save_class() const override { return "Texture"; }

    RID get_rid() const override = 0;
    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    virtual Size2 get_size() const;
    virtual bool is_pixel_opaque(int p_x, int p_y) const;
    virtual bool has_alpha() const = 0;
    virtual void set_flags(uint32_t p_flags) = 0;
    virtual uint32_t get_flags() const = 0;

    // Each adds one textured-rectangle command to the canvas item. Nothing
    // is checked first: a texture without a handle sends the null handle
    // and the server decides what that draws.
    virtual void draw(RID p_canvas_item, const Point2& p_pos, const Color& p_modulate = Color(1, 1, 1),
                      bool p_transpose = false, const Ref<Texture>& p_normal_map = Ref<Texture>()) const;
    virtual void draw_rect(RID p_canvas_item, const Rect2& p_rect, bool p_tile,
                           const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                           const Ref<Texture>& p_normal_map = Ref<Texture>()) const;
    virtual void draw_rect_region(RID p_canvas_item, const Rect2& p_rect, const Rect2& p_src_rect,
                                  const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                                  const Ref<Texture>& p_normal_map = Ref<Texture>(), bool p_clip_uv = true) const;
    // Maps a destination and a source rectangle (in this texture's pixels)
    // to the ones to draw with the texture named by get_rid; false when
    // nothing is to be drawn. Callers that draw through the handle directly
    // (nine-patch drawing) rely on it.
    virtual bool get_rect_region(const Rect2& p_rect, const Rect2& p_src_rect, Rect2& r_rect,
                                 Rect2& r_src_rect) const;
    virtual Ref<Image> get_data() const;

    // The handle a normal map sends: its own, or none.
    static RID normal_map_rid(const Ref<Texture>& p_normal_map);
};
