// Redraws of a canvas item and the draw commands it records while one runs.

#include "core/math/math_funcs.h"
#include "core/message_queue.h"
#include "core/script_language.h"
#include "scene/2d/canvas_item.h"
#include "scene/resources/font.h"
#include "scene/resources/mesh.h"
#include "scene/resources/style_box.h"
#include "servers/visual/visual_server.h"

namespace {

VisualServer* draw_server() {
    return VisualServer::get_singleton();
}

} // namespace

#define DRAWING_ONLY_IN_DRAW "Drawing is only allowed inside NOTIFICATION_DRAW, _draw() function or 'draw' signal."

void CanvasItem::update() {
    if (!is_inside_tree()) return;
    if (pending_update) return;
    pending_update = true;
    // A queue without room drops the call; the item must stay able to ask
    // again, or it would never redraw.
    if (MessageQueue::get_singleton()->push_call(this, "_update_callback") != OK) pending_update = false;
}

void CanvasItem::_update_callback() {
    if (!is_inside_tree()) {
        pending_update = false;
        return;
    }
    // Without a rendering server there is nothing to record commands on.
    if (!draw_server()) {
        pending_update = false;
        return;
    }
    draw_server()->canvas_item_clear(canvas_item);
    if (is_visible_in_tree()) {
        if (first_draw) {
            notification(NOTIFICATION_VISIBILITY_CHANGED);
            first_draw = false;
        }
        drawing = true;
        current_item_drawn = this;
        notification(NOTIFICATION_DRAW);
        emit_signal("draw");
        if (ScriptInstance* script = get_script_instance()) script->call_multilevel_reversed("_draw", nullptr, 0);
        current_item_drawn = nullptr;
        drawing = false;
    }
    pending_update = false;
}

void CanvasItem::draw_line(const Point2& p_from, const Point2& p_to, const Color& p_color, float p_width,
                           bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_line(canvas_item, p_from, p_to, p_color, p_width, p_antialiased);
}

void CanvasItem::draw_polyline(const Vector<Point2>& p_points, const Color& p_color, float p_width,
                               bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    Vector<Color> colors;
    colors.push_back(p_color);
    draw_server()->canvas_item_add_polyline(canvas_item, p_points, colors, p_width, p_antialiased);
}

void CanvasItem::draw_polyline_colors(const Vector<Point2>& p_points, const Vector<Color>& p_colors, float p_width,
                                      bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_polyline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

Vector<Point2> CanvasItem::make_arc_points(const Vector2& p_center, float p_radius, float p_start_angle,
                                           float p_end_angle, int p_point_count) {
    Vector<Point2> points;
    points.resize(p_point_count);
    const float delta_angle = p_end_angle - p_start_angle;
    // One point has no span to divide: it sits at the start angle instead
    // of taking 0 / 0.
    const float divisor = p_point_count > 1 ? float(p_point_count) - 1.0f : 1.0f;
    for (int i = 0; i < points.size(); i++) {
        const float theta = (float(i) / divisor) * delta_angle + p_start_angle;
        points.set(i, p_center + Vector2(Math::cos(theta) * p_radius, Math::sin(theta) * p_radius));
    }
    return points;
}

void CanvasItem::draw_arc(const Vector2& p_center, float p_radius, float p_start_angle, float p_end_angle,
                          int p_point_count, const Color& p_color, float p_width, bool p_antialiased) {
    draw_polyline(make_arc_points(p_center, p_radius, p_start_angle, p_end_angle, p_point_count), p_color, p_width,
                  p_antialiased);
}

void CanvasItem::draw_multiline(const Vector<Point2>& p_points, const Color& p_color, float p_width,
                                bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    Vector<Color> colors;
    colors.push_back(p_color);
    draw_server()->canvas_item_add_multiline(canvas_item, p_points, colors, p_width, p_antialiased);
}

void CanvasItem::draw_multiline_colors(const Vector<Point2>& p_points, const Vector<Color>& p_colors, float p_width,
                                       bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_multiline(canvas_item, p_points, p_colors, p_width, p_antialiased);
}

void CanvasItem::draw_rect(const Rect2& p_rect, const Color& p_color, bool p_filled, float p_width,
                           bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    if (p_filled) {
        if (p_width != 1.0f) WARN_PRINT("The draw_rect() \"width\" argument has no effect when \"filled\" is \"true\".");
        if (p_antialiased) {
            WARN_PRINT("The draw_rect() \"antialiased\" argument has no effect when \"filled\" is \"true\".");
        }
        draw_server()->canvas_item_add_rect(canvas_item, p_rect, p_color);
        return;
    }
    // Thick edges cover each corner once: the horizontal ones are
    // lengthened by half the width, the vertical ones shortened by it.
    const float offset = p_width >= 2 ? p_width * 0.5f : 0.0f;
    const Point2 pos = p_rect.position;
    const Size2 size = p_rect.size;
    draw_server()->canvas_item_add_line(canvas_item, pos + Point2(-offset, 0), pos + Point2(size.x + offset, 0), p_color,
                               p_width, p_antialiased);
    draw_server()->canvas_item_add_line(canvas_item, pos + Point2(size.x, offset), pos + Point2(size.x, size.y - offset),
                               p_color, p_width, p_antialiased);
    draw_server()->canvas_item_add_line(canvas_item, pos + Point2(size.x + offset, size.y), pos + Point2(-offset, size.y),
                               p_color, p_width, p_antialiased);
    draw_server()->canvas_item_add_line(canvas_item, pos + Point2(0, size.y - offset), pos + Point2(0, offset), p_color,
                               p_width, p_antialiased);
}

void CanvasItem::draw_circle(const Point2& p_pos, float p_radius, const Color& p_color) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_circle(canvas_item, p_pos, p_radius, p_color);
}

void CanvasItem::draw_texture(const Ref<Texture>& p_texture, const Point2& p_pos, const Color& p_modulate,
                              const Ref<Texture>& p_normal_map) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    ERR_FAIL_COND(p_texture.is_null());
    p_texture->draw(canvas_item, p_pos, p_modulate, false, p_normal_map);
}

void CanvasItem::draw_texture_rect(const Ref<Texture>& p_texture, const Rect2& p_rect, bool p_tile,
                                   const Color& p_modulate, bool p_transpose, const Ref<Texture>& p_normal_map) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    ERR_FAIL_COND(p_texture.is_null());
    p_texture->draw_rect(canvas_item, p_rect, p_tile, p_modulate, p_transpose, p_normal_map);
}

void CanvasItem::draw_texture_rect_region(const Ref<Texture>& p_texture, const Rect2& p_rect,
                                          const Rect2& p_src_rect, const Color& p_modulate, bool p_transpose,
                                          const Ref<Texture>& p_normal_map, bool p_clip_uv) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    ERR_FAIL_COND(p_texture.is_null());
    p_texture->draw_rect_region(canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_normal_map, p_clip_uv);
}

void CanvasItem::draw_style_box(const Ref<StyleBox>& p_style_box, const Rect2& p_rect) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    ERR_FAIL_COND(p_style_box.is_null());
    p_style_box->draw(canvas_item, p_rect);
}

namespace {

template <class R>
RID rid_of(const Ref<R>& p_resource) {
    return p_resource.is_valid() ? p_resource->get_rid() : RID();
}

} // namespace

void CanvasItem::draw_primitive(const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                                const Vector<Point2>& p_uvs, Ref<Texture> p_texture, float p_width,
                                const Ref<Texture>& p_normal_map) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_primitive(canvas_item, p_points, p_colors, p_uvs, rid_of(p_texture), p_width,
                                             rid_of(p_normal_map));
}

void CanvasItem::draw_polygon(const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                              const Vector<Point2>& p_uvs, Ref<Texture> p_texture, const Ref<Texture>& p_normal_map,
                              bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_polygon(canvas_item, p_points, p_colors, p_uvs, rid_of(p_texture),
                                           rid_of(p_normal_map), p_antialiased);
}

void CanvasItem::draw_colored_polygon(const Vector<Point2>& p_points, const Color& p_color,
                                      const Vector<Point2>& p_uvs, Ref<Texture> p_texture,
                                      const Ref<Texture>& p_normal_map, bool p_antialiased) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    Vector<Color> colors;
    colors.push_back(p_color);
    draw_server()->canvas_item_add_polygon(canvas_item, p_points, colors, p_uvs, rid_of(p_texture),
                                           rid_of(p_normal_map), p_antialiased);
}

// Meshes may be drawn outside the draw sequence: their command stays until
// the next redraw clears the item.
void CanvasItem::draw_mesh(const Ref<Mesh>& p_mesh, const Ref<Texture>& p_texture, const Ref<Texture>& p_normal_map,
                           const Transform2D& p_transform, const Color& p_modulate) {
    ERR_FAIL_COND(p_mesh.is_null());
    draw_server()->canvas_item_add_mesh(canvas_item, p_mesh->get_rid(), p_transform, p_modulate, rid_of(p_texture),
                                        rid_of(p_normal_map));
}

void CanvasItem::draw_multimesh(const Ref<MultiMesh>& p_multimesh, const Ref<Texture>& p_texture,
                                const Ref<Texture>& p_normal_map) {
    ERR_FAIL_COND(p_multimesh.is_null());
    draw_server()->canvas_item_add_multimesh(canvas_item, p_multimesh->get_rid(), rid_of(p_texture),
                                             rid_of(p_normal_map));
}

void CanvasItem::draw_string(const Ref<Font>& p_font, const Point2& p_pos, const String& p_text,
                             const Color& p_modulate, int p_clip_w) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    ERR_FAIL_COND(p_font.is_null());
    p_font->draw(canvas_item, p_pos, p_text, p_modulate, p_clip_w, Color(1, 1, 1, 1));
}

float CanvasItem::draw_char(const Ref<Font>& p_font, const Point2& p_pos, const String& p_char,
                            const String& p_next, const Color& p_modulate) {
    ERR_FAIL_COND_V_MSG(!drawing, 0, DRAWING_ONLY_IN_DRAW);
    ERR_FAIL_COND_V(p_char.length() != 1, 0);
    ERR_FAIL_COND_V(p_font.is_null(), 0);
    const CharType c = p_char[0];
    const CharType next = p_next.empty() ? 0 : p_next[0];
    if (p_font->has_outline()) p_font->draw_char(canvas_item, p_pos, c, next, Color(1, 1, 1, 1), true);
    return p_font->draw_char(canvas_item, p_pos, c, next, p_modulate, false);
}

void CanvasItem::draw_set_transform(const Point2& p_offset, float p_rot, const Size2& p_scale) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    Transform2D xform(p_rot, p_offset);
    xform.scale_basis(p_scale);
    draw_server()->canvas_item_add_set_transform(canvas_item, xform);
}

void CanvasItem::draw_set_transform_matrix(const Transform2D& p_matrix) {
    ERR_FAIL_COND_MSG(!drawing, DRAWING_ONLY_IN_DRAW);
    draw_server()->canvas_item_add_set_transform(canvas_item, p_matrix);
}
