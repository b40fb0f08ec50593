#include "drivers/gles3/rasterizer_canvas_gles3.h"

#include <cmath>
#include <vector>

#include "core/error_macros.h"
#include "core/math/math_funcs.h"

using CS = CanvasShaderGLES3;

// Attribute location of the colour of 2D drawing.
static constexpr GLuint CANVAS_GLES3_ATTRIB_COLOR = 3;
// Points of a drawn circle's rim.
static constexpr int CANVAS_GLES3_CIRCLE_POINTS = 32;

enum CanvasGLES3BlendMode {
    CANVAS_BLEND_MIX,
    CANVAS_BLEND_ADD,
    CANVAS_BLEND_SUB,
    CANVAS_BLEND_MUL,
    CANVAS_BLEND_PREMUL_ALPHA,
    CANVAS_BLEND_DISABLED,
};

static void canvas_gles3_constant_color(const Color& p_color) {
    glVertexAttrib4f(CANVAS_GLES3_ATTRIB_COLOR, p_color.r, p_color.g, p_color.b, p_color.a);
}

void RasterizerCanvasGLES3::canvas_render_items(Item* p_item_list, int p_z, const Color& p_modulate, Light* p_light,
                                                const Transform2D& p_base_transform) {
    (void)p_light;
    RenderItemState state;
    state.group_modulate = p_modulate;
    state.group_transform = p_base_transform;
    state.group_z = p_z;

    glBindBuffer(GL_UNIFORM_BUFFER, canvas_item_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(canvas_item_ubo_data), &canvas_item_ubo_data, buffer_usage);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    current_tex = RID();
    current_tex_ptr = nullptr;
    current_normal = RID();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, storage->resources.white_tex);

    for (Item* item = p_item_list; item; item = item->next) _legacy_canvas_render_item(item, state);

    if (state.clip_owner) glDisable(GL_SCISSOR_TEST);
    canvas_shader.set_conditional(CS::USE_SKELETON, false);
}

void RasterizerCanvasGLES3::_apply_clip(Item* p_clip_owner) {
    if (!p_clip_owner) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    const Rect2& r = p_clip_owner->final_clip_rect;
    const RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    float y;
    if (rt && rt->flags[RasterizerStorage::RENDER_TARGET_VFLIP]) {
        y = r.position.y;
    } else {
        float height = rt ? float(rt->height) : 0.0f;
        y = height - (r.position.y + r.size.y);
    }
    glScissor(GLint(r.position.x), GLint(y), GLsizei(r.size.x), GLsizei(r.size.y));
}

static void canvas_gles3_set_blend(int p_mode, bool p_transparent_target) {
    switch (p_mode) {
        case CANVAS_BLEND_ADD:
            glBlendEquation(GL_FUNC_ADD);
            if (p_transparent_target)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case CANVAS_BLEND_SUB:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            if (p_transparent_target)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case CANVAS_BLEND_MUL:
            glBlendEquation(GL_FUNC_ADD);
            if (p_transparent_target)
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_DST_ALPHA, GL_ZERO);
            else
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
        case CANVAS_BLEND_PREMUL_ALPHA:
            glBlendEquation(GL_FUNC_ADD);
            if (p_transparent_target)
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        default:
            glBlendEquation(GL_FUNC_ADD);
            if (p_transparent_target)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
    }
}

void RasterizerCanvasGLES3::_legacy_canvas_render_item(Item* p_item, RenderItemState& r_state) {
    storage->info.current.items_2d++;

    bool rebind = false;
    if (canvas_shader._get_conditional(CS::USE_DISTANCE_FIELD) != bool(p_item->distance_field)) {
        canvas_shader.set_conditional(CS::USE_DISTANCE_FIELD, p_item->distance_field);
        rebind = true;
    }
    if (p_item->final_clip_owner != r_state.clip_owner) {
        r_state.clip_owner = p_item->final_clip_owner;
        _apply_clip(r_state.clip_owner);
    }
    // No skeleton records exist yet, so no item is skinned.
    if (using_skeleton || canvas_shader._get_conditional(CS::USE_SKELETON)) {
        canvas_shader.set_conditional(CS::USE_SKELETON, false);
        rebind = true;
    }
    using_skeleton = false;
    // Materials grow with the shader storage: every item draws with the
    // default canvas program.
    canvas_shader.set_custom_shader(0);
    if (rebind || r_state.blend_mode == -1) canvas_shader.bind();

    const RasterizerStorageGLES3::RenderTarget* rt = storage->frame.current_rt;
    bool transparent = rt && rt->flags[RasterizerStorage::RENDER_TARGET_TRANSPARENT];
    int blend_mode = CANVAS_BLEND_MIX;
    if (blend_mode != r_state.blend_mode) {
        if (r_state.blend_mode == CANVAS_BLEND_DISABLED) glEnable(GL_BLEND);
        canvas_gles3_set_blend(blend_mode, transparent);
        r_state.blend_mode = blend_mode;
    }

    final_transform = p_item->final_transform;
    canvas_item_modulate = Color(p_item->final_modulate.r * r_state.group_modulate.r,
                                 p_item->final_modulate.g * r_state.group_modulate.g,
                                 p_item->final_modulate.b * r_state.group_modulate.b,
                                 p_item->final_modulate.a * r_state.group_modulate.a);
    extra_matrix = Transform2D();
    canvas_shader.set_uniform(CS::FINAL_MODULATE, canvas_item_modulate);
    canvas_shader.set_uniform(CS::MODELVIEW_MATRIX, final_transform);
    canvas_shader.set_uniform(CS::EXTRA_MATRIX, extra_matrix);
    canvas_shader.set_uniform(CS::SCREEN_PIXEL_SIZE, screen_pixel_size());

    bool reclip = false;
    if (double(canvas_item_modulate.a) > 0.001 && !p_item->light_masked)
        render_commands(p_item, 0, p_item->commands.size(), r_state.clip_owner, reclip);
    if (reclip) _apply_clip(r_state.clip_owner);
}

void RasterizerCanvasGLES3::render_commands(Item* p_item, int p_first, int p_count, Item* p_current_clip,
                                            bool& r_reclip) {
    int end = MIN(p_first + p_count, p_item->commands.size());
    for (int i = p_first; i < end; ++i) {
        Item::Command* command = p_item->commands[i];
        switch (command->type) {
            case Item::Command::TYPE_LINE: _draw_line(static_cast<Item::CommandLine*>(command)); break;
            case Item::Command::TYPE_POLYLINE: _draw_polyline(static_cast<Item::CommandPolyLine*>(command)); break;
            case Item::Command::TYPE_RECT: _draw_rect(static_cast<Item::CommandRect*>(command)); break;
            case Item::Command::TYPE_NINEPATCH: _draw_ninepatch(static_cast<Item::CommandNinePatch*>(command)); break;
            case Item::Command::TYPE_PRIMITIVE:
                _draw_primitive(static_cast<Item::CommandPrimitive*>(command));
                break;
            case Item::Command::TYPE_POLYGON:
                _draw_polygon_command(static_cast<Item::CommandPolygon*>(command));
                break;
            case Item::Command::TYPE_CIRCLE: _draw_circle(static_cast<Item::CommandCircle*>(command)); break;
            case Item::Command::TYPE_TRANSFORM:
                extra_matrix = static_cast<Item::CommandTransform*>(command)->xform;
                canvas_shader.set_uniform(CS::EXTRA_MATRIX, extra_matrix);
                break;
            case Item::Command::TYPE_CLIP_IGNORE: {
                auto* ci = static_cast<Item::CommandClipIgnore*>(command);
                if (!p_current_clip || ci->ignore == r_reclip) break;
                if (ci->ignore) {
                    glDisable(GL_SCISSOR_TEST);
                    r_reclip = true;
                } else {
                    _apply_clip(p_current_clip);
                    r_reclip = false;
                }
            } break;
            default:
                // Meshes, multimeshes and particles: their records are not
                // stored yet, so there is nothing to draw.
                break;
        }
    }
}

void RasterizerCanvasGLES3::_draw_line(const Item::CommandLine* p_line) {
    _set_texture_rect_mode(false);
    _bind_canvas_texture(RID(), RID());
    canvas_gles3_constant_color(p_line->color);
    if (p_line->width <= 1) {
        Vector2 verts[2] = {p_line->from, p_line->to};
        if (p_line->antialiased) glEnable(GL_LINE_SMOOTH);
        _draw_gui_primitive(2, verts, nullptr, nullptr);
        if (p_line->antialiased) glDisable(GL_LINE_SMOOTH);
        return;
    }
    // The tangent of a direction (x, y) is (y, -x).
    Vector2 dir = (p_line->from - p_line->to).normalized();
    Vector2 t = Vector2(dir.y, -dir.x) * p_line->width * 0.5f;
    Vector2 verts[4] = {p_line->from - t, p_line->from + t, p_line->to + t, p_line->to - t};
    _draw_gui_primitive(4, verts, nullptr, nullptr);
    if (p_line->antialiased) {
        glEnable(GL_LINE_SMOOTH);
        for (int j = 0; j < 4; ++j) {
            Vector2 edge[2] = {verts[j], verts[(j + 1) % 4]};
            _draw_gui_primitive(2, edge, nullptr, nullptr);
        }
        glDisable(GL_LINE_SMOOTH);
    }
}

// The colours a draw may read for p_points points: none, one for all, or
// one each; a shorter list is reported and left out rather than read past.
static const Color* canvas_gles3_colors_for(const Vector<Color>& p_colors, int p_points, bool& r_single) {
    r_single = p_colors.size() == 1;
    if (p_colors.size() == 0) return nullptr;
    if (r_single || p_colors.size() >= p_points) return p_colors.ptr();
    ERR_FAIL_V_MSG(nullptr, "Fewer colours than points: the colours are left out.");
}

static const Vector2* canvas_gles3_uvs_for(const Vector<Point2>& p_uvs, int p_points) {
    if (p_uvs.size() == 0) return nullptr;
    if (p_uvs.size() >= p_points) return p_uvs.ptr();
    ERR_FAIL_V_MSG(nullptr, "Fewer UVs than points: the UVs are left out.");
}

void RasterizerCanvasGLES3::_draw_polyline(const Item::CommandPolyLine* p_polyline) {
    _set_texture_rect_mode(false);
    _bind_canvas_texture(RID(), RID());
    if (p_polyline->triangles.size()) {
        bool single = false;
        const Color* colors = canvas_gles3_colors_for(p_polyline->triangle_colors, p_polyline->triangles.size(), single);
        _draw_generic(GL_TRIANGLE_STRIP, p_polyline->triangles.size(), p_polyline->triangles.ptr(), nullptr, colors,
                      single);
        glEnable(GL_LINE_SMOOTH);
        if (!p_polyline->multiline && p_polyline->lines.size()) {
            const Color* line_colors = canvas_gles3_colors_for(p_polyline->line_colors, p_polyline->lines.size(), single);
            _draw_generic(GL_LINE_LOOP, p_polyline->lines.size(), p_polyline->lines.ptr(), nullptr, line_colors,
                          single);
        }
        glDisable(GL_LINE_SMOOTH);
        return;
    }
    if (p_polyline->antialiased) glEnable(GL_LINE_SMOOTH);
    bool single = false;
    const Color* colors = canvas_gles3_colors_for(p_polyline->line_colors, p_polyline->lines.size(), single);
    if (p_polyline->multiline) {
        int todo = p_polyline->lines.size() / 2;
        // A pair takes two positions and, with a colour each, two colours.
        uint32_t pair_bytes = 2 * sizeof(Vector2) + ((colors && !single) ? 2 * sizeof(Color) : 0);
        int max_per_call = int(polygon_buffer_size / pair_bytes);
        int offset = 0;
        while (todo > 0) {
            int to_draw = MIN(max_per_call, todo);
            const Color* chunk_colors = colors ? (single ? colors : colors + offset) : nullptr;
            _draw_generic(GL_LINES, to_draw * 2, &p_polyline->lines.ptr()[offset], nullptr, chunk_colors, single);
            todo -= to_draw;
            offset += to_draw * 2;
        }
    } else if (p_polyline->lines.size()) {
        _draw_generic(GL_LINE_STRIP, p_polyline->lines.size(), p_polyline->lines.ptr(), nullptr, colors, single);
    }
    if (p_polyline->antialiased) glDisable(GL_LINE_SMOOTH);
}

void RasterizerCanvasGLES3::_draw_rect(const Item::CommandRect* p_rect) {
    canvas_gles3_constant_color(p_rect->modulate);
    _set_texture_rect_mode(true);
    RasterizerStorageGLES3::Texture* texture = _bind_canvas_texture(p_rect->texture, p_rect->normal_map);

    Rect2 dst = p_rect->rect;
    if (dst.size.x < 0) {
        dst.position.x += dst.size.x;
        dst.size.x = -dst.size.x;
    }
    if (dst.size.y < 0) {
        dst.position.y += dst.size.y;
        dst.size.y = -dst.size.y;
    }

    if (!texture) {
        canvas_shader.set_uniform(CS::DST_RECT, dst);
        canvas_shader.set_uniform(CS::SRC_RECT, Rect2(0, 0, 1, 1));
        canvas_shader.set_uniform(CS::CLIP_RECT_UV, false);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        _count_draw_call();
        return;
    }

    bool untiled = (p_rect->flags & CANVAS_RECT_TILE) && !(texture->flags & GLES3Texture::FLAG_REPEAT);
    if (untiled) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    Vector2 texpixel_size(1.0f / float(texture->width), 1.0f / float(texture->height));
    Rect2 src = (p_rect->flags & CANVAS_RECT_REGION)
                    ? Rect2(p_rect->source.position * texpixel_size, p_rect->source.size * texpixel_size)
                    : Rect2(0, 0, 1, 1);
    if (p_rect->flags & CANVAS_RECT_FLIP_H) src.size.x = -src.size.x;
    if (p_rect->flags & CANVAS_RECT_FLIP_V) src.size.y = -src.size.y;
    if (p_rect->flags & CANVAS_RECT_TRANSPOSE) dst.size.x = -dst.size.x;

    canvas_shader.set_uniform(CS::COLOR_TEXPIXEL_SIZE, texpixel_size);
    canvas_shader.set_uniform(CS::DST_RECT, dst);
    canvas_shader.set_uniform(CS::SRC_RECT, src);
    canvas_shader.set_uniform(CS::CLIP_RECT_UV, bool(p_rect->flags & CANVAS_RECT_CLIP_UV));
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    _count_draw_call();
    if (untiled) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void RasterizerCanvasGLES3::_draw_ninepatch(const Item::CommandNinePatch* p_np) {
    _set_texture_rect_mode(true, true);
    canvas_gles3_constant_color(p_np->color);
    RasterizerStorageGLES3::Texture* texture = _bind_canvas_texture(p_np->texture, p_np->normal_map);

    Vector2 texpixel_size(1, 1);
    Rect2 src(0, 0, 1, 1);
    if (texture) {
        const Rect2& s = p_np->source;
        bool has_source = s.position.x != 0 || s.position.y != 0 || s.size.x != 0 || s.size.y != 0;
        float tw = float(texture->width), th = float(texture->height);
        if (has_source) {
            texpixel_size = Vector2(1.0f / s.size.x, 1.0f / s.size.y);
            src = Rect2(s.position.x / tw, s.position.y / th, s.size.x / tw, s.size.y / th);
        } else {
            texpixel_size = Vector2(1.0f / tw, 1.0f / th);
        }
    }
    canvas_shader.set_uniform(CS::COLOR_TEXPIXEL_SIZE, texpixel_size);
    canvas_shader.set_uniform(CS::CLIP_RECT_UV, false);
    canvas_shader.set_uniform(CS::NP_REPEAT_H, p_np->axis_x);
    canvas_shader.set_uniform(CS::NP_REPEAT_V, p_np->axis_y);
    canvas_shader.set_uniform(CS::NP_DRAW_CENTER, p_np->draw_center);
    canvas_shader.set_uniform(CS::NP_MARGINS, Color(p_np->margin[0], p_np->margin[1], p_np->margin[2], p_np->margin[3]));
    canvas_shader.set_uniform(CS::DST_RECT, p_np->rect);
    canvas_shader.set_uniform(CS::SRC_RECT, src);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    _count_draw_call();
}

void RasterizerCanvasGLES3::_draw_primitive(const Item::CommandPrimitive* p_primitive) {
    _set_texture_rect_mode(false);
    int points = p_primitive->points.size();
    if (points < 1) {
        ERR_PRINT("Condition \"primitive->points.size() < 1\" is true. Continuing.");
        return;
    }
    RasterizerStorageGLES3::Texture* texture = _bind_canvas_texture(p_primitive->texture, p_primitive->normal_map);
    if (texture)
        canvas_shader.set_uniform(CS::COLOR_TEXPIXEL_SIZE,
                                  Vector2(1.0f / float(texture->width), 1.0f / float(texture->height)));
    const Color* colors = nullptr;
    if (p_primitive->colors.size() == 1 && points > 1) {
        canvas_gles3_constant_color(p_primitive->colors[0]);
    } else if (p_primitive->colors.size() == 0) {
        canvas_gles3_constant_color(Color(1, 1, 1, 1));
    } else {
        bool single = false;
        colors = canvas_gles3_colors_for(p_primitive->colors, points, single);
        if (!colors) canvas_gles3_constant_color(Color(1, 1, 1, 1));
    }
    _draw_gui_primitive(points, p_primitive->points.ptr(), colors, canvas_gles3_uvs_for(p_primitive->uvs, points));
}

void RasterizerCanvasGLES3::_draw_polygon_command(const Item::CommandPolygon* p_polygon) {
    _set_texture_rect_mode(false);
    RasterizerStorageGLES3::Texture* texture = _bind_canvas_texture(p_polygon->texture, p_polygon->normal_map);
    if (texture)
        canvas_shader.set_uniform(CS::COLOR_TEXPIXEL_SIZE,
                                  Vector2(1.0f / float(texture->width), 1.0f / float(texture->height)));
    int points = p_polygon->points.size();
    int index_count = MIN(p_polygon->count, p_polygon->indices.size());
    ERR_FAIL_COND(p_polygon->count > p_polygon->indices.size());
    bool single = false;
    const Color* colors = canvas_gles3_colors_for(p_polygon->colors, points, single);
    const Vector2* uvs = canvas_gles3_uvs_for(p_polygon->uvs, points);
    bool bones = p_polygon->bones.size() >= points * 4 && p_polygon->weights.size() >= points * 4 &&
                 p_polygon->bones.size() > 0;
    _draw_polygon(p_polygon->indices.ptr(), index_count, points, p_polygon->points.ptr(), uvs, colors, single,
                  bones ? p_polygon->bones.ptr() : nullptr, bones ? p_polygon->weights.ptr() : nullptr);
    if (p_polygon->antialiased) {
        glEnable(GL_LINE_SMOOTH);
        if (p_polygon->antialiasing_use_indices)
            _draw_generic_indices(GL_LINE_STRIP, p_polygon->indices.ptr(), index_count, points,
                                  p_polygon->points.ptr(), uvs, colors, single);
        else
            _draw_generic(GL_LINE_LOOP, points, p_polygon->points.ptr(), uvs, colors, single);
        glDisable(GL_LINE_SMOOTH);
    }
}

void RasterizerCanvasGLES3::_draw_circle(const Item::CommandCircle* p_circle) {
    _set_texture_rect_mode(false);
    Vector2 points[CANVAS_GLES3_CIRCLE_POINTS + 1];
    int indices[CANVAS_GLES3_CIRCLE_POINTS * 3];
    for (int i = 0; i < CANVAS_GLES3_CIRCLE_POINTS; ++i) {
        float angle = float(i) * float(Math_PI) * 2.0f / float(CANVAS_GLES3_CIRCLE_POINTS);
        points[i] = p_circle->pos + Vector2(std::sin(angle), std::cos(angle)) * p_circle->radius;
        indices[i * 3 + 0] = i;
        indices[i * 3 + 1] = (i + 1) % CANVAS_GLES3_CIRCLE_POINTS;
        indices[i * 3 + 2] = CANVAS_GLES3_CIRCLE_POINTS;
    }
    points[CANVAS_GLES3_CIRCLE_POINTS] = p_circle->pos;
    _bind_canvas_texture(RID(), RID());
    _draw_polygon(indices, CANVAS_GLES3_CIRCLE_POINTS * 3, CANVAS_GLES3_CIRCLE_POINTS + 1, points, nullptr,
                  &p_circle->color, true);
}
