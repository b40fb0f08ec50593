// 2D lights, light occluders and occluder polygons of the canvas server.

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"
#include "servers/visual/visual_server_canvas.h"
#include "servers/visual/visual_server_globals.h"

RID VisualServerCanvas::canvas_light_create() {
    RasterizerCanvas::Light* clight = memnew(RasterizerCanvas::Light);
    clight->light_internal = VSG::canvas_render->light_internal_create();
    return canvas_light_owner.make_rid(clight);
}

void VisualServerCanvas::canvas_light_attach_to_canvas(RID p_light, RID p_canvas) {
    RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light);
    ERR_FAIL_COND(!clight);
    if (Canvas* old_canvas = canvas_owner.getornull(clight->canvas)) old_canvas->lights.erase(clight);
    Canvas* canvas = canvas_owner.getornull(p_canvas);
    clight->canvas = canvas ? p_canvas : RID();
    if (canvas) canvas->lights.insert(clight);
}

#define CANVAS_LIGHT_STORE(m_name, m_type, m_field)                \
    void VisualServerCanvas::m_name(RID p_light, m_type p_value) { \
        RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light); \
        ERR_FAIL_COND(!clight);                                    \
        clight->m_field = p_value;                                 \
    }

CANVAS_LIGHT_STORE(canvas_light_set_enabled, bool, enabled)
CANVAS_LIGHT_STORE(canvas_light_set_scale, float, scale)
CANVAS_LIGHT_STORE(canvas_light_set_transform, const Transform2D&, xform)
CANVAS_LIGHT_STORE(canvas_light_set_texture, RID, texture)
CANVAS_LIGHT_STORE(canvas_light_set_texture_offset, const Vector2&, texture_offset)
CANVAS_LIGHT_STORE(canvas_light_set_color, const Color&, color)
CANVAS_LIGHT_STORE(canvas_light_set_height, float, height)
CANVAS_LIGHT_STORE(canvas_light_set_energy, float, energy)
CANVAS_LIGHT_STORE(canvas_light_set_item_cull_mask, int, item_mask)
CANVAS_LIGHT_STORE(canvas_light_set_item_shadow_cull_mask, int, item_shadow_mask)
CANVAS_LIGHT_STORE(canvas_light_set_mode, VisualServer::CanvasLightMode, mode)
CANVAS_LIGHT_STORE(canvas_light_set_shadow_filter, VisualServer::CanvasLightShadowFilter, shadow_filter)
CANVAS_LIGHT_STORE(canvas_light_set_shadow_color, const Color&, shadow_color)
CANVAS_LIGHT_STORE(canvas_light_set_shadow_smooth, float, shadow_smooth)

#undef CANVAS_LIGHT_STORE

void VisualServerCanvas::canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z) {
    RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light);
    ERR_FAIL_COND(!clight);
    clight->z_min = p_min_z;
    clight->z_max = p_max_z;
}

void VisualServerCanvas::canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer) {
    RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light);
    ERR_FAIL_COND(!clight);
    clight->layer_min = p_min_layer;
    clight->layer_max = p_max_layer;
}

void VisualServerCanvas::canvas_light_set_shadow_enabled(RID p_light, bool p_enabled) {
    RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light);
    ERR_FAIL_COND(!clight);
    if (clight->shadow_buffer.is_valid() == p_enabled) return;
    if (p_enabled) {
        clight->shadow_buffer = VSG::storage->canvas_light_shadow_buffer_create(clight->shadow_buffer_size);
    } else {
        VSG::storage->free(clight->shadow_buffer);
        clight->shadow_buffer = RID();
    }
}

void VisualServerCanvas::canvas_light_set_shadow_buffer_size(RID p_light, int p_size) {
    ERR_FAIL_COND(p_size < 32 || p_size > 16384);
    RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light);
    ERR_FAIL_COND(!clight);
    int new_size = int(next_power_of_2(uint32_t(p_size)));
    if (new_size == clight->shadow_buffer_size) return;
    clight->shadow_buffer_size = new_size;
    if (clight->shadow_buffer.is_valid()) {
        VSG::storage->free(clight->shadow_buffer);
        clight->shadow_buffer = VSG::storage->canvas_light_shadow_buffer_create(clight->shadow_buffer_size);
    }
}

void VisualServerCanvas::canvas_light_set_shadow_gradient_length(RID p_light, float p_length) {
    ERR_FAIL_COND(p_length < 0);
    RasterizerCanvas::Light* clight = canvas_light_owner.getornull(p_light);
    ERR_FAIL_COND(!clight);
    clight->shadow_gradient_length = p_length;
}

RID VisualServerCanvas::canvas_light_occluder_create() {
    return canvas_light_occluder_owner.make_rid(memnew(RasterizerCanvas::LightOccluderInstance));
}

void VisualServerCanvas::canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas) {
    RasterizerCanvas::LightOccluderInstance* occluder = canvas_light_occluder_owner.getornull(p_occluder);
    ERR_FAIL_COND(!occluder);
    if (Canvas* old_canvas = canvas_owner.getornull(occluder->canvas)) old_canvas->occluders.erase(occluder);
    Canvas* canvas = canvas_owner.getornull(p_canvas);
    occluder->canvas = canvas ? p_canvas : RID();
    if (canvas) canvas->occluders.insert(occluder);
}

void VisualServerCanvas::canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled) {
    RasterizerCanvas::LightOccluderInstance* occluder = canvas_light_occluder_owner.getornull(p_occluder);
    ERR_FAIL_COND(!occluder);
    occluder->enabled = p_enabled;
}

void VisualServerCanvas::canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon) {
    RasterizerCanvas::LightOccluderInstance* occluder = canvas_light_occluder_owner.getornull(p_occluder);
    ERR_FAIL_COND(!occluder);
    if (LightOccluderPolygon* old = canvas_light_occluder_polygon_owner.getornull(occluder->polygon))
        old->owners.erase(occluder);
    occluder->polygon = p_polygon;
    occluder->polygon_buffer = RID();
    if (LightOccluderPolygon* polygon = canvas_light_occluder_polygon_owner.getornull(p_polygon)) {
        polygon->owners.insert(occluder);
        occluder->polygon_buffer = polygon->occluder;
        occluder->aabb_cache = polygon->aabb;
        occluder->cull_cache = polygon->cull_mode;
    } else if (p_polygon.is_valid()) {
        occluder->polygon = RID();
    }
}

void VisualServerCanvas::canvas_light_occluder_set_transform(RID p_occluder, const Transform2D& p_xform) {
    RasterizerCanvas::LightOccluderInstance* occluder = canvas_light_occluder_owner.getornull(p_occluder);
    ERR_FAIL_COND(!occluder);
    occluder->xform = p_xform;
}

void VisualServerCanvas::canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask) {
    RasterizerCanvas::LightOccluderInstance* occluder = canvas_light_occluder_owner.getornull(p_occluder);
    ERR_FAIL_COND(!occluder);
    occluder->light_mask = p_mask;
}

RID VisualServerCanvas::canvas_occluder_polygon_create() {
    LightOccluderPolygon* occluder_poly = memnew(LightOccluderPolygon);
    occluder_poly->occluder = VSG::storage->canvas_light_occluder_create();
    return canvas_light_occluder_polygon_owner.make_rid(occluder_poly);
}

void VisualServerCanvas::canvas_occluder_polygon_set_shape(RID p_polygon, const Vector<Vector2>& p_shape,
                                                          bool p_closed) {
    int n = p_shape.size();
    if (n < 3) {
        canvas_occluder_polygon_set_shape_as_lines(p_polygon, p_shape);
        return;
    }
    int segments = p_closed ? n : n - 1;
    Vector<Vector2> lines;
    lines.resize(segments * 2);
    Vector2* w = lines.ptrw();
    for (int i = 0; i < segments; i++) {
        w[i * 2 + 0] = p_shape[i];
        w[i * 2 + 1] = p_shape[(i + 1) % n];
    }
    canvas_occluder_polygon_set_shape_as_lines(p_polygon, lines);
}

void VisualServerCanvas::canvas_occluder_polygon_set_shape_as_lines(RID p_polygon, const Vector<Vector2>& p_shape) {
    LightOccluderPolygon* occluder_poly = canvas_light_occluder_polygon_owner.getornull(p_polygon);
    ERR_FAIL_COND(!occluder_poly);
    ERR_FAIL_COND(p_shape.size() & 1);
    occluder_poly->aabb = Rect2();
    for (int i = 0; i < p_shape.size(); i++) {
        if (i == 0) {
            occluder_poly->aabb = Rect2(p_shape[0], Vector2());
        } else {
            occluder_poly->aabb = occluder_poly->aabb.expand(p_shape[i]);
        }
    }
    VSG::storage->canvas_light_occluder_set_polylines(occluder_poly->occluder, p_shape);
    for (auto* E = occluder_poly->owners.front(); E; E = E->next()) E->get()->aabb_cache = occluder_poly->aabb;
}

void VisualServerCanvas::canvas_occluder_polygon_set_cull_mode(RID p_polygon,
                                                              VisualServer::CanvasOccluderPolygonCullMode p_mode) {
    LightOccluderPolygon* occluder_poly = canvas_light_occluder_polygon_owner.getornull(p_polygon);
    ERR_FAIL_COND(!occluder_poly);
    occluder_poly->cull_mode = p_mode;
    for (auto* E = occluder_poly->owners.front(); E; E = E->next()) E->get()->cull_cache = p_mode;
}
