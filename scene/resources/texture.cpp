#include "scene/resources/texture.h"

#include "core/class_db.h"
#include "servers/visual/visual_server.h"

Size2 Texture::get_size() const {
    return Size2(float(get_width()), float(get_height()));
}

bool Texture::is_pixel_opaque(int p_x, int p_y) const {
    (void)p_x;
    (void)p_y;
    return true;
}

RID Texture::normal_map_rid(const Ref<Texture>& p_normal_map) {
    return p_normal_map.is_valid() ? p_normal_map->get_rid() : RID();
}

void Texture::draw(RID p_canvas_item, const Point2& p_pos, const Color& p_modulate, bool p_transpose,
                   const Ref<Texture>& p_normal_map) const {
    VisualServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, get_size()), get_rid(),
                                                                false, p_modulate, p_transpose,
                                                                normal_map_rid(p_normal_map));
}

void Texture::draw_rect(RID p_canvas_item, const Rect2& p_rect, bool p_tile, const Color& p_modulate,
                        bool p_transpose, const Ref<Texture>& p_normal_map) const {
    VisualServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, get_rid(), p_tile, p_modulate,
                                                                p_transpose, normal_map_rid(p_normal_map));
}

void Texture::draw_rect_region(RID p_canvas_item, const Rect2& p_rect, const Rect2& p_src_rect,
                               const Color& p_modulate, bool p_transpose, const Ref<Texture>& p_normal_map,
                               bool p_clip_uv) const {
    VisualServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, get_rid(), p_src_rect,
                                                                       p_modulate, p_transpose,
                                                                       normal_map_rid(p_normal_map), p_clip_uv);
}

bool Texture::get_rect_region(const Rect2& p_rect, const Rect2& p_src_rect, Rect2& r_rect, Rect2& r_src_rect) const {
    r_rect = p_rect;
    r_src_rect = p_src_rect;
    return true;
}

Ref<Image> Texture::get_data() const {
    return Ref<Image>();
}

void Texture::_bind_methods() {
    ClassDB::bind_method("get_width", &Texture::get_width);
    ClassDB::bind_method("get_height", &Texture::get_height);
    ClassDB::bind_method("get_size", &Texture::get_size);
    ClassDB::bind_method("has_alpha", &Texture::has_alpha);
    ClassDB::bind_method("set_flags", &Texture::set_flags);
    ClassDB::bind_method("get_flags", &Texture::get_flags);
    ClassDB::bind_method("draw", &Texture::draw, Color(1, 1, 1), false, Variant());
    ClassDB::bind_method("draw_rect", &Texture::draw_rect, Color(1, 1, 1), false, Variant());
    ClassDB::bind_method("draw_rect_region", &Texture::draw_rect_region, Color(1, 1, 1), false, Variant(), true);
    ClassDB::bind_method("get_data", &Texture::get_data);

    ClassDB::add_property_group(get_class_static(), "Flags", "");
    ClassDB::add_property(get_class_static(),
                          PropertyInfo(Variant::INT, "flags", PROPERTY_HINT_FLAGS,
                                       "Mipmaps,Repeat,Filter,Anisotropic Filter,Convert to Linear,Mirrored "
                                       "Repeat,Video Surface"),
                          "set_flags", "get_flags");
    ClassDB::add_property_group(get_class_static(), "", "");

    BIND_CONSTANT(FLAGS_DEFAULT);
    BIND_CONSTANT(FLAG_MIPMAPS);
    BIND_CONSTANT(FLAG_REPEAT);
    BIND_CONSTANT(FLAG_FILTER);
    BIND_CONSTANT(FLAG_ANISOTROPIC_FILTER);
    BIND_CONSTANT(FLAG_CONVERT_TO_LINEAR);
    BIND_CONSTANT(FLAG_MIRRORED_REPEAT);
    BIND_CONSTANT(FLAG_VIDEO_SURFACE);
}
