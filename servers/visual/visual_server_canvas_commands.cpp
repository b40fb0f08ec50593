// The draw commands of canvas items: validation and the records they add.

#include "core/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/triangulate.h"
#include "core/os/memory.h"
#include "servers/visual/visual_server_canvas.h"
#include "servers/visual/visual_server_globals.h"

namespace {

template <class T>
T* canvas_command_append(VisualServerCanvas::Item* p_item, bool p_marks_bounds = true) {
    T* command = memnew(T);
    p_item->commands.push_back(command);
    if (p_marks_bounds) p_item->rect_dirty = true;
    return command;
}

} // namespace

void VisualServerCanvas::canvas_item_add_line(RID p_item, const Point2& p_from, const Point2& p_to,
                                              const Color& p_color, float p_width, bool p_antialiased) {
    if (!p_antialiased && p_width > 1) {
        Vector2 d = p_to - p_from;
        float len = d.length();
        if (len == 0) return;
        Vector2 s = Vector2(-d.y / len, d.x / len) * (p_width * 0.5f);
        Vector<Point2> points = {p_from + s, p_from - s, p_to - s, p_to + s};
        Vector<Color> colors = {p_color, p_color, p_color, p_color};
        Vector<Point2> uvs = {Point2(), Point2(), Point2(), Point2()};
        canvas_item_add_polygon(p_item, points, colors, uvs, RID(), RID(), false);
        return;
    }
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* line = canvas_command_append<Item::CommandLine>(canvas_item);
    line->from = p_from;
    line->to = p_to;
    line->color = p_color;
    line->width = p_width;
    line->antialiased = p_antialiased;
}

void VisualServerCanvas::canvas_item_add_polyline(RID p_item, const Vector<Point2>& p_points,
                                                  const Vector<Color>& p_colors, float p_width, bool p_antialiased) {
    ERR_FAIL_COND(p_points.size() < 2);
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* pline = canvas_command_append<Item::CommandPolyLine>(canvas_item);
    pline->antialiased = p_antialiased;
    pline->multiline = false;

    if (p_width <= 1) {
        pline->lines = p_points;
        pline->line_colors = p_colors;
        if (pline->line_colors.empty()) {
            pline->line_colors.push_back(Color(1, 1, 1, 1));
        } else if (pline->line_colors.size() > 1 && pline->line_colors.size() != pline->lines.size()) {
            pline->line_colors.resize(1);
        }
        return;
    }

    int pc = p_points.size();
    pline->triangles.resize(pc * 2);
    if (p_antialiased) pline->lines.resize(pc * 2);
    if (p_colors.empty()) {
        pline->triangle_colors.push_back(Color(1, 1, 1, 1));
        if (p_antialiased) pline->line_colors.push_back(Color(1, 1, 1, 1));
    } else if (p_colors.size() == 1) {
        pline->triangle_colors = p_colors;
        pline->line_colors = p_colors;
    } else if (p_colors.size() != pc) {
        pline->triangle_colors.push_back(p_colors[0]);
        pline->line_colors.push_back(p_colors[0]);
    } else {
        pline->triangle_colors.resize(pc * 2);
        pline->line_colors.resize(pline->lines.size());
    }

    Point2* tri = pline->triangles.ptrw();
    Point2* lines = pline->lines.ptrw();
    Color* tri_colors = pline->triangle_colors.ptrw();
    Color* line_colors = pline->line_colors.ptrw();
    bool per_point_tri = pline->triangle_colors.size() > 1;
    bool per_point_line = pline->line_colors.size() > 1;
    Vector2 prev_t;
    for (int i = 0; i < pc; i++) {
        Vector2 t;
        if (i == pc - 1) {
            t = prev_t;
        } else {
            Vector2 d = (p_points[i + 1] - p_points[i]).normalized();
            t = Vector2(d.y, -d.x);
        }
        if (i == 0) prev_t = t;
        Vector2 offset = (t + prev_t).normalized() * (p_width * 0.5f);
        tri[i * 2 + 0] = p_points[i] + offset;
        tri[i * 2 + 1] = p_points[i] - offset;
        if (per_point_tri) {
            tri_colors[i * 2 + 0] = p_colors[i];
            tri_colors[i * 2 + 1] = p_colors[i];
        }
        if (p_antialiased) {
            lines[i] = p_points[i] + offset;
            lines[pc * 2 - i - 1] = p_points[i] - offset;
            if (per_point_line) {
                line_colors[i] = p_colors[i];
                line_colors[pc * 2 - i - 1] = p_colors[i];
            }
        }
        prev_t = t;
    }
}

void VisualServerCanvas::canvas_item_add_multiline(RID p_item, const Vector<Point2>& p_points,
                                                   const Vector<Color>& p_colors, float p_width, bool p_antialiased) {
    (void)p_width;
    (void)p_antialiased;
    ERR_FAIL_COND(p_points.size() < 2);
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* pline = canvas_command_append<Item::CommandPolyLine>(canvas_item);
    pline->antialiased = false;
    pline->multiline = true;
    pline->lines = p_points;
    pline->line_colors = p_colors;
    if (pline->line_colors.empty()) {
        pline->line_colors.push_back(Color(1, 1, 1, 1));
    } else if (pline->line_colors.size() > 1 && pline->line_colors.size() != pline->lines.size()) {
        pline->line_colors.resize(1);
    }
}

void VisualServerCanvas::canvas_item_add_rect(RID p_item, const Rect2& p_rect, const Color& p_color) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* rect = canvas_command_append<Item::CommandRect>(canvas_item);
    rect->modulate = p_color;
    rect->rect = p_rect;
    rect->flags = 0;
}

void VisualServerCanvas::canvas_item_add_circle(RID p_item, const Point2& p_pos, float p_radius,
                                                const Color& p_color) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* circle = canvas_command_append<Item::CommandCircle>(canvas_item);
    circle->color = p_color;
    circle->pos = p_pos;
    circle->radius = p_radius;
}

void VisualServerCanvas::canvas_item_add_texture_rect(RID p_item, const Rect2& p_rect, RID p_texture, bool p_tile,
                                                      const Color& p_modulate, bool p_transpose, RID p_normal_map) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* rect = canvas_command_append<Item::CommandRect>(canvas_item);
    rect->modulate = p_modulate;
    rect->rect = p_rect;
    rect->flags = 0;
    if (p_tile) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_TILE | RasterizerCanvas::CANVAS_RECT_REGION;
        rect->source = Rect2(0, 0, Math::abs(p_rect.size.width()), Math::abs(p_rect.size.height()));
    }
    if (p_rect.size.x < 0) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_FLIP_H;
        rect->rect.size.x = -rect->rect.size.x;
    }
    if (p_rect.size.y < 0) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_FLIP_V;
        rect->rect.size.y = -rect->rect.size.y;
    }
    if (p_transpose) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_TRANSPOSE;
        SWAP(rect->rect.size.x, rect->rect.size.y);
    }
    rect->texture = p_texture;
    rect->normal_map = p_normal_map;
}

void VisualServerCanvas::canvas_item_add_texture_rect_region(RID p_item, const Rect2& p_rect, RID p_texture,
                                                             const Rect2& p_src_rect, const Color& p_modulate,
                                                             bool p_transpose, RID p_normal_map, bool p_clip_uv) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* rect = canvas_command_append<Item::CommandRect>(canvas_item);
    rect->modulate = p_modulate;
    rect->rect = p_rect;
    rect->texture = p_texture;
    rect->normal_map = p_normal_map;
    rect->source = p_src_rect;
    rect->flags = RasterizerCanvas::CANVAS_RECT_REGION;
    if (p_rect.size.x < 0) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_FLIP_H;
        rect->rect.size.x = -rect->rect.size.x;
    }
    if (p_src_rect.size.x < 0) {
        rect->flags ^= RasterizerCanvas::CANVAS_RECT_FLIP_H;
        rect->source.size.x = -rect->source.size.x;
    }
    if (p_rect.size.y < 0) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_FLIP_V;
        rect->rect.size.y = -rect->rect.size.y;
    }
    if (p_src_rect.size.y < 0) {
        rect->flags ^= RasterizerCanvas::CANVAS_RECT_FLIP_V;
        rect->source.size.y = -rect->source.size.y;
    }
    if (p_transpose) {
        rect->flags |= RasterizerCanvas::CANVAS_RECT_TRANSPOSE;
        SWAP(rect->rect.size.x, rect->rect.size.y);
    }
    if (p_clip_uv) rect->flags |= RasterizerCanvas::CANVAS_RECT_CLIP_UV;
}

void VisualServerCanvas::canvas_item_add_nine_patch(RID p_item, const Rect2& p_rect, const Rect2& p_source,
                                                    RID p_texture, const Vector2& p_topleft,
                                                    const Vector2& p_bottomright,
                                                    VisualServer::NinePatchAxisMode p_x_axis_mode,
                                                    VisualServer::NinePatchAxisMode p_y_axis_mode,
                                                    bool p_draw_center, const Color& p_modulate, RID p_normal_map) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* style = canvas_command_append<Item::CommandNinePatch>(canvas_item);
    style->texture = p_texture;
    style->normal_map = p_normal_map;
    style->rect = p_rect;
    style->source = p_source;
    style->draw_center = p_draw_center;
    style->color = p_modulate;
    style->margin[0] = p_topleft.x;
    style->margin[1] = p_topleft.y;
    style->margin[2] = p_bottomright.x;
    style->margin[3] = p_bottomright.y;
    style->axis_x = p_x_axis_mode;
    style->axis_y = p_y_axis_mode;
}

void VisualServerCanvas::canvas_item_add_primitive(RID p_item, const Vector<Point2>& p_points,
                                                   const Vector<Color>& p_colors, const Vector<Point2>& p_uvs,
                                                   RID p_texture, float p_width, RID p_normal_map) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* prim = canvas_command_append<Item::CommandPrimitive>(canvas_item);
    prim->texture = p_texture;
    prim->normal_map = p_normal_map;
    prim->points = p_points;
    prim->uvs = p_uvs;
    prim->colors = p_colors;
    prim->width = p_width;
}

void VisualServerCanvas::canvas_item_add_polygon(RID p_item, const Vector<Point2>& p_points,
                                                 const Vector<Color>& p_colors, const Vector<Point2>& p_uvs,
                                                 RID p_texture, RID p_normal_map, bool p_antialiased) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    Vector<int> indices;
    if (!Triangulate::triangulate(p_points, indices)) indices.clear();
    ERR_FAIL_COND_MSG(indices.empty(), "Invalid polygon data, triangulation failed.");
    auto* polygon = canvas_command_append<Item::CommandPolygon>(canvas_item);
    polygon->texture = p_texture;
    polygon->normal_map = p_normal_map;
    polygon->points = p_points;
    polygon->uvs = p_uvs;
    polygon->colors = p_colors;
    polygon->indices = indices;
    polygon->count = indices.size();
    polygon->antialiased = p_antialiased;
    polygon->antialiasing_use_indices = false;
}

void VisualServerCanvas::canvas_item_add_triangle_array(RID p_item, const Vector<int>& p_indices,
                                                        const Vector<Point2>& p_points, const Vector<Color>& p_colors,
                                                        const Vector<Point2>& p_uvs, const Vector<int>& p_bones,
                                                        const Vector<float>& p_weights, RID p_texture, int p_count,
                                                        RID p_normal_map, bool p_antialiased,
                                                        bool p_antialiasing_use_indices) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    int vertex_count = p_points.size();
    ERR_FAIL_COND(vertex_count == 0);
    ERR_FAIL_COND(!p_colors.empty() && p_colors.size() != vertex_count && p_colors.size() != 1);
    ERR_FAIL_COND(!p_uvs.empty() && p_uvs.size() != vertex_count);
    ERR_FAIL_COND(!p_bones.empty() && p_bones.size() != vertex_count * 4);
    ERR_FAIL_COND(!p_weights.empty() && p_weights.size() != vertex_count * 4);
    const Vector<int>& indices = p_indices;
    if (indices.empty()) {
        ERR_FAIL_COND(vertex_count % 3 != 0);
    } else {
        ERR_FAIL_COND(indices.size() % 3 != 0);
    }
    int count = p_count * 3;
    if (p_count == -1) count = indices.empty() ? vertex_count : indices.size();
    auto* polygon = canvas_command_append<Item::CommandPolygon>(canvas_item);
    polygon->texture = p_texture;
    polygon->normal_map = p_normal_map;
    polygon->points = p_points;
    polygon->uvs = p_uvs;
    polygon->colors = p_colors;
    polygon->bones = p_bones;
    polygon->weights = p_weights;
    polygon->indices = indices;
    polygon->count = count;
    polygon->antialiased = p_antialiased;
    polygon->antialiasing_use_indices = p_antialiasing_use_indices;
}

void VisualServerCanvas::canvas_item_add_mesh(RID p_item, RID p_mesh, const Transform2D& p_transform,
                                              const Color& p_modulate, RID p_texture, RID p_normal_map) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* mesh = canvas_command_append<Item::CommandMesh>(canvas_item);
    mesh->mesh = p_mesh;
    mesh->texture = p_texture;
    mesh->normal_map = p_normal_map;
    mesh->transform = p_transform;
    mesh->modulate = p_modulate;
}

void VisualServerCanvas::canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture, RID p_normal_map) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* mm = canvas_command_append<Item::CommandMultiMesh>(canvas_item);
    mm->multimesh = p_mesh;
    mm->texture = p_texture;
    mm->normal_map = p_normal_map;
}

void VisualServerCanvas::canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture, RID p_normal_map) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    auto* part = canvas_command_append<Item::CommandParticles>(canvas_item);
    part->particles = p_particles;
    part->texture = p_texture;
    part->normal_map = p_normal_map;
    VSG::storage->particles_request_process(p_particles);
}

void VisualServerCanvas::canvas_item_add_set_transform(RID p_item, const Transform2D& p_transform) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_command_append<Item::CommandTransform>(canvas_item, false)->xform = p_transform;
}

void VisualServerCanvas::canvas_item_add_clip_ignore(RID p_item, bool p_ignore) {
    Item* canvas_item = canvas_item_owner.getornull(p_item);
    ERR_FAIL_COND(!canvas_item);
    canvas_command_append<Item::CommandClipIgnore>(canvas_item, false)->ignore = p_ignore;
}
