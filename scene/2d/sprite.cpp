#include "scene/2d/sprite.h"

#include <cmath>

#include "core/class_db.h"
#include "core/engine.h"

namespace {

// The usage bit with which the sheet's frame properties tell editing tools
// that they change with the grid.
constexpr uint32_t USAGE_FRAME_OF_GRID = 1u << 25;

// Truncates toward zero like a cast, but a value past the int range (a huge
// region, a point far off) saturates instead of being undefined; NaN gives 0.
int truncate_to_int(float p_value) {
    if (!(p_value == p_value)) return 0;
    if (p_value >= 2147483520.0f) return INT32_MAX;
    if (p_value <= -2147483648.0f) return INT32_MIN;
    return int(p_value);
}

} // namespace

Sprite::~Sprite() {
    normal_map.unref();
    texture.unref();
}

void Sprite::_get_rects(Rect2& r_src_rect, Rect2& r_dst_rect, bool& r_filter_clip) const {
    Rect2 base_rect;
    if (region) {
        r_filter_clip = region_filter_clip;
        base_rect = region_rect;
    } else {
        r_filter_clip = false;
        base_rect = Rect2(0, 0, float(texture->get_width()), float(texture->get_height()));
    }

    const Size2 frame_size = base_rect.size / Size2(float(hframes), float(vframes));
    const Point2 frame_offset = Point2(float(frame % hframes), float(frame / hframes)) * frame_size;

    r_src_rect.size = frame_size;
    r_src_rect.position = base_rect.position + frame_offset;

    Point2 dest_offset = offset;
    if (centered) dest_offset -= frame_size / 2;
    if (Engine::get_singleton() && Engine::get_singleton()->get_gpu_pixel_snap()) dest_offset = dest_offset.floor();

    r_dst_rect = Rect2(dest_offset, frame_size);
    if (hflip) r_dst_rect.size.x = -r_dst_rect.size.x;
    if (vflip) r_dst_rect.size.y = -r_dst_rect.size.y;
}

void Sprite::_notification(int p_what) {
    if (p_what != NOTIFICATION_DRAW || texture.is_null()) return;
    Rect2 src_rect, dst_rect;
    bool filter_clip = false;
    _get_rects(src_rect, dst_rect, filter_clip);
    texture->draw_rect_region(get_canvas_item(), dst_rect, src_rect, Color(1, 1, 1), false, normal_map,
                              filter_clip);
}

void Sprite::set_texture(const Ref<Texture>& p_texture) {
    if (p_texture == texture) return;
    if (texture.is_valid()) texture->disconnect("changed", this, "_texture_changed");
    texture = p_texture;
    if (texture.is_valid()) texture->connect("changed", this, "_texture_changed");
    update();
    emit_signal("texture_changed");
    item_rect_changed();
}

void Sprite::set_normal_map(const Ref<Texture>& p_texture) {
    normal_map = p_texture;
    update();
}

void Sprite::set_centered(bool p_center) {
    centered = p_center;
    update();
    item_rect_changed();
}

void Sprite::set_offset(const Point2& p_offset) {
    offset = p_offset;
    update();
    item_rect_changed();
}

void Sprite::set_flip_h(bool p_flip) {
    hflip = p_flip;
    update();
}

void Sprite::set_flip_v(bool p_flip) {
    vflip = p_flip;
    update();
}

void Sprite::set_region(bool p_region) {
    if (p_region == region) return;
    region = p_region;
    update();
}

void Sprite::set_region_rect(const Rect2& p_region_rect) {
    if (region_rect == p_region_rect) return;
    region_rect = p_region_rect;
    if (region) item_rect_changed();
}

void Sprite::set_region_filter_clip(bool p_enable) {
    region_filter_clip = p_enable;
    update();
}

void Sprite::set_frame(int p_frame) {
    // 64-bit count: a large grid's product passes 32 bits.
    const int64_t count = int64_t(vframes) * int64_t(hframes);
    if (p_frame < 0 || p_frame >= count) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, p_frame, count, "p_frame", "vframes * hframes");
        return;
    }
    if (frame != p_frame) item_rect_changed();
    frame = p_frame;
    emit_signal("frame_changed");
}

void Sprite::set_frame_coords(const Vector2& p_coord) {
    const int x = truncate_to_int(p_coord.x);
    const int y = truncate_to_int(p_coord.y);
    if (x < 0 || x >= hframes) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, x, hframes, "int(p_coord.x)", "hframes");
        return;
    }
    if (y < 0 || y >= vframes) {
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, y, vframes, "int(p_coord.y)", "vframes");
        return;
    }
    set_frame(x + y * hframes);
}

Vector2 Sprite::get_frame_coords() const {
    return Vector2(float(frame % hframes), float(frame / hframes));
}

void Sprite::set_vframes(int p_amount) {
    ERR_FAIL_COND_MSG(p_amount < 1, "Amount of vframes cannot be smaller than 1.");
    vframes = p_amount;
    update();
    item_rect_changed();
}

void Sprite::set_hframes(int p_amount) {
    ERR_FAIL_COND_MSG(p_amount < 1, "Amount of hframes cannot be smaller than 1.");
    hframes = p_amount;
    update();
    item_rect_changed();
}

Rect2 Sprite::get_rect() const {
    if (texture.is_null()) return Rect2(0, 0, 1, 1);
    const Size2 whole = region ? region_rect.size : texture->get_size();
    const int w = int(whole.x) / hframes;
    const int h = int(whole.y) / vframes;

    Point2 ofs = offset;
    if (centered) ofs -= Size2(float(w), float(h)) / 2;
    if (Engine::get_singleton() && Engine::get_singleton()->get_gpu_pixel_snap()) ofs = ofs.floor();
    if (w == 0 && h == 0) return Rect2(ofs, Size2(1, 1));
    return Rect2(ofs, Size2(float(w), float(h)));
}

bool Sprite::is_pixel_opaque(const Point2& p_point) const {
    if (texture.is_null()) return false;
    if (texture->get_size().width() == 0 || texture->get_size().height() == 0) return false;

    Rect2 src_rect, dst_rect;
    bool filter_clip = false;
    _get_rects(src_rect, dst_rect, filter_clip);
    dst_rect.size = dst_rect.size.abs();
    if (!dst_rect.has_point(p_point)) return false;

    Vector2 q = (p_point - dst_rect.position) / dst_rect.size;
    if (hflip) q.x = 1.0f - q.x;
    if (vflip) q.y = 1.0f - q.y;
    q = q * src_rect.size + src_rect.position;

    const uint32_t flags = texture->get_flags();
    if (flags & Texture::FLAG_REPEAT) {
        const float width = texture->get_size().width();
        const float height = texture->get_size().height();
        if (flags & Texture::FLAG_MIRRORED_REPEAT) {
            const int mx = truncate_to_int(q.x / width);
            const int my = truncate_to_int(q.y / height);
            q.x = std::fmod(q.x, width);
            q.y = std::fmod(q.y, height);
            // A negative odd quotient leaves -1 here and does not mirror.
            if (mx % 2 == 1) q.x = width - q.x - 1;
            if (my % 2 == 1) q.y = height - q.y - 1;
        } else {
            q.x = std::fmod(q.x, width);
            q.y = std::fmod(q.y, height);
        }
    } else {
        q.x = MIN(q.x, texture->get_size().width() - 1);
        q.y = MIN(q.y, texture->get_size().height() - 1);
    }
    return texture->is_pixel_opaque(truncate_to_int(q.x), truncate_to_int(q.y));
}

void Sprite::_texture_changed() {
    // The contents changed: redraw. The size may have changed too, but the
    // rectangle signal is left to the setters.
    if (texture.is_valid()) update();
}

void Sprite::_validate_property(PropertyInfo& r_property) const {
    if (r_property.name == "frame") {
        r_property.hint = PROPERTY_HINT_RANGE;
        r_property.hint_string = "0," + itos(int64_t(vframes) * int64_t(hframes) - 1) + ",1";
        r_property.usage |= USAGE_FRAME_OF_GRID;
    } else if (r_property.name == "frame_coords") {
        r_property.usage |= USAGE_FRAME_OF_GRID;
    }
}

void Sprite::_bind_methods() {
    ClassDB::bind_method("set_texture", &Sprite::set_texture);
    ClassDB::bind_method("get_texture", &Sprite::get_texture);
    ClassDB::bind_method("set_normal_map", &Sprite::set_normal_map);
    ClassDB::bind_method("get_normal_map", &Sprite::get_normal_map);
    ClassDB::bind_method("set_centered", &Sprite::set_centered);
    ClassDB::bind_method("is_centered", &Sprite::is_centered);
    ClassDB::bind_method("set_offset", &Sprite::set_offset);
    ClassDB::bind_method("get_offset", &Sprite::get_offset);
    ClassDB::bind_method("set_flip_h", &Sprite::set_flip_h);
    ClassDB::bind_method("is_flipped_h", &Sprite::is_flipped_h);
    ClassDB::bind_method("set_flip_v", &Sprite::set_flip_v);
    ClassDB::bind_method("is_flipped_v", &Sprite::is_flipped_v);
    ClassDB::bind_method("set_region", &Sprite::set_region);
    ClassDB::bind_method("is_region", &Sprite::is_region);
    ClassDB::bind_method("is_pixel_opaque", &Sprite::is_pixel_opaque);
    ClassDB::bind_method("set_region_rect", &Sprite::set_region_rect);
    ClassDB::bind_method("get_region_rect", &Sprite::get_region_rect);
    ClassDB::bind_method("set_region_filter_clip", &Sprite::set_region_filter_clip);
    ClassDB::bind_method("is_region_filter_clip_enabled", &Sprite::is_region_filter_clip_enabled);
    ClassDB::bind_method("set_frame", &Sprite::set_frame);
    ClassDB::bind_method("get_frame", &Sprite::get_frame);
    ClassDB::bind_method("set_frame_coords", &Sprite::set_frame_coords);
    ClassDB::bind_method("get_frame_coords", &Sprite::get_frame_coords);
    ClassDB::bind_method("set_vframes", &Sprite::set_vframes);
    ClassDB::bind_method("get_vframes", &Sprite::get_vframes);
    ClassDB::bind_method("set_hframes", &Sprite::set_hframes);
    ClassDB::bind_method("get_hframes", &Sprite::get_hframes);
    ClassDB::bind_method("get_rect", &Sprite::get_rect);
    ClassDB::bind_method("_texture_changed", &Sprite::_texture_changed);

    const StringName cls = get_class_static();
    ClassDB::add_signal(cls, MethodInfo("frame_changed"));
    ClassDB::add_signal(cls, MethodInfo("texture_changed"));

    ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture"),
                          "set_texture", "get_texture");
    ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "normal_map", PROPERTY_HINT_RESOURCE_TYPE, "Texture"),
                          "set_normal_map", "get_normal_map");
    ClassDB::add_property_group(cls, "Offset", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "centered"), "set_centered", "is_centered");
    ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "flip_h"), "set_flip_h", "is_flipped_h");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "flip_v"), "set_flip_v", "is_flipped_v");
    ClassDB::add_property_group(cls, "Animation", "");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "hframes", PROPERTY_HINT_RANGE, "1,16384,1"),
                          "set_hframes", "get_hframes");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "vframes", PROPERTY_HINT_RANGE, "1,16384,1"),
                          "set_vframes", "get_vframes");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "frame"), "set_frame", "get_frame");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::VECTOR2, "frame_coords", PROPERTY_HINT_NONE, "",
                                       PROPERTY_USAGE_EDITOR),
                          "set_frame_coords", "get_frame_coords");
    ClassDB::add_property_group(cls, "Region", "region_");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "region_enabled"), "set_region", "is_region");
    ClassDB::add_property(cls, PropertyInfo(Variant::RECT2, "region_rect"), "set_region_rect", "get_region_rect");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "region_filter_clip"), "set_region_filter_clip",
                          "is_region_filter_clip_enabled");
}
