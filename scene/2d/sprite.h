#pragma once

// Sprite: a 2D node that draws one texture, or one cell of a sprite sheet
// laid out as hframes columns by vframes rows, optionally limited to a
// region of the texture, placed by an offset, centred, mirrored and lit
// with a normal map. It answers its rectangle and whether a local point
// falls on an opaque pixel of what it draws. It redraws when its texture's
// contents change (the game's frames arrive that way, one upload a frame).

#include "scene/2d/node_2d.h"
#include "scene/resources/texture.h"

class Sprite : public Node2D {
    ORVCLASS(Sprite, Node2D);

    Ref<Texture> texture;
    Ref<Texture> normal_map;

    bool centered = true;
    Point2 offset;

    bool hflip = false;
    bool vflip = false;
    bool region = false;
    Rect2 region_rect;
    bool region_filter_clip = false;

    int frame = 0;
    int vframes = 1;
    int hframes = 1;

    // The cell's source rectangle in texture pixels, its destination in
    // local coordinates and the clip flag; only with a texture set.
    void _get_rects(Rect2& r_src_rect, Rect2& r_dst_rect, bool& r_filter_clip) const;
    void _texture_changed();

protected:
    void _notification(int p_what);
    static void _bind_methods();
    void _validate_property(PropertyInfo& r_property) const override;

public:
    void set_texture(const Ref<Texture>& p_texture);
    Ref<Texture> get_texture() const { return texture; }
    void set_normal_map(const Ref<Texture>& p_texture);
    Ref<Texture> get_normal_map() const { return normal_map; }

    void set_centered(bool p_center);
    bool is_centered() const { return centered; }
    void set_offset(const Point2& p_offset);
    Point2 get_offset() const { return offset; }
    void set_flip_h(bool p_flip);
    bool is_flipped_h() const { return hflip; }
    void set_flip_v(bool p_flip);
    bool is_flipped_v() const { return vflip; }

    void set_region(bool p_region);
    bool is_region() const { return region; }
    void set_region_rect(const Rect2& p_region_rect);
    Rect2 get_region_rect() const { return region_rect; }
    void set_region_filter_clip(bool p_enable);
    bool is_region_filter_clip_enabled() const { return region_filter_clip; }

    void set_frame(int p_frame);
    int get_frame() const { return frame; }
    void set_frame_coords(const Vector2& p_coord);
    Vector2 get_frame_coords() const;
    void set_vframes(int p_amount);
    int get_vframes() const { return vframes; }
    void set_hframes(int p_amount);
    int get_hframes() const { return hframes; }

    // Whole pixels, unflipped; (0, 0, 1, 1) without a texture.
    Rect2 get_rect() const;
    Rect2 get_anchorable_rect() const override { return get_rect(); }
    bool is_pixel_opaque(const Point2& p_point) const;

    Sprite() = default;
    ~Sprite() override;
};
