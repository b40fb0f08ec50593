// The per-frame drawing of the active viewports.

#include "core/error_macros.h"
#include "core/sort_array.h"
#include "servers/visual/rasterizer.h"
#include "servers/visual/visual_server_canvas.h"
#include "servers/visual/visual_server_globals.h"
#include "servers/visual/visual_server_scene.h"
#include "servers/visual/visual_server_viewport.h"

namespace {

using ViewportRecord = VisualServerViewport::Viewport;

// Texture viewports come before screen-attached ones, and a viewport comes
// before the parent that shows its texture.
struct ViewportDrawSort {
    bool operator()(const ViewportRecord* p_left, const ViewportRecord* p_right) const {
        bool left_attached = p_left->attach_rect.size.x != 0 || p_left->attach_rect.size.y != 0;
        bool right_attached = p_right->attach_rect.size.x != 0 || p_right->attach_rect.size.y != 0;
        if (left_attached == right_attached) return p_left->parent_viewport == p_right->self;
        return right_attached;
    }
};

Transform2D viewport_canvas_get_transform(ViewportRecord* p_viewport, VisualServerCanvas::Canvas* p_canvas,
                                          ViewportRecord::CanvasData* p_data, const Vector2& p_vp_size) {
    Transform2D xf = p_viewport->global_canvas_transform;
    const auto* parent = p_canvas->parent.is_valid() ? p_viewport->canvas_map.find(p_canvas->parent) : nullptr;
    if (parent) {
        xf = xf * parent->value().transform;
        xf = xf * p_data->transform;
        if (p_canvas->parent_scale != 1.0f && !VSG::canvas->disable_scale) {
            Vector2 pivot = p_vp_size * 0.5f;
            Transform2D pivot_xform;
            pivot_xform.set_origin(pivot);
            Transform2D scale_xform;
            scale_xform.elements[0] = Vector2(p_canvas->parent_scale, 0);
            scale_xform.elements[1] = Vector2(0, p_canvas->parent_scale);
            xf = pivot_xform.affine_inverse() * xf;
            xf = scale_xform * xf;
            xf = pivot_xform * xf;
        }
    } else {
        xf = xf * p_data->transform;
    }
    return xf;
}

} // namespace

void VisualServerViewport::_draw_3d(Viewport* p_viewport) {
    VSG::scene->render_camera(p_viewport->camera, p_viewport->scenario,
                              Size2(float(p_viewport->size.x), float(p_viewport->size.y)), p_viewport->shadow_atlas);
}

void VisualServerViewport::_draw_3d_among_layers(Viewport* p_viewport, bool p_can_draw_3d) {
    if (p_can_draw_3d) {
        _draw_3d(p_viewport);
    } else {
        VSG::scene->render_empty_scene(p_viewport->scenario, p_viewport->shadow_atlas);
    }
}

void VisualServerViewport::_draw_viewport(Viewport* p_viewport) {
    using Light = RasterizerCanvas::Light;
    using Occluder = RasterizerCanvas::LightOccluderInstance;

    bool canvas_as_background = false;
    int canvas_max_layer = 0;
    VisualServerScene::Scenario* scenario = VSG::scene->scenario_owner.getornull(p_viewport->scenario);
    if (!p_viewport->hide_canvas && !p_viewport->disable_environment && scenario &&
        VSG::scene_render->is_environment(scenario->environment)) {
        canvas_as_background =
            VSG::scene_render->environment_get_background(scenario->environment) == VisualServer::ENV_BG_CANVAS;
        canvas_max_layer = VSG::scene_render->environment_get_canvas_max_layer(scenario->environment);
    }
    bool can_draw_3d = !p_viewport->disable_3d && !p_viewport->disable_3d_by_usage &&
                       VSG::scene->camera_owner.owns(p_viewport->camera);

    if (p_viewport->clear_mode != VisualServer::VIEWPORT_CLEAR_NEVER) {
        VSG::rasterizer->clear_render_target(p_viewport->transparent_background ? Color(0, 0, 0, 0) : clear_color);
        if (p_viewport->clear_mode == VisualServer::VIEWPORT_CLEAR_ONLY_NEXT_FRAME)
            p_viewport->clear_mode = VisualServer::VIEWPORT_CLEAR_NEVER;
    }

    bool scenario_draw_canvas_bg = false;
    if (!canvas_as_background && can_draw_3d) {
        _draw_3d(p_viewport);
        scenario_draw_canvas_bg = true;
    }
    if (p_viewport->hide_canvas) return;

    Rect2 clip_rect(0, 0, float(p_viewport->size.x), float(p_viewport->size.y));
    layer_scratch.clear();
    Light* lights = nullptr;
    Light* lights_with_shadow = nullptr;
    Light* lights_with_mask = nullptr;
    Rect2 shadow_rect;

    for (auto* E = p_viewport->canvas_map.front(); E; E = E->next()) {
        auto* canvas = static_cast<VisualServerCanvas::Canvas*>(E->value().canvas);
        Transform2D xf = viewport_canvas_get_transform(p_viewport, canvas, &E->value(), clip_rect.size);
        for (auto* L = canvas->lights.front(); L; L = L->next()) {
            Light* cl = L->get();
            if (!cl->enabled || !cl->texture.is_valid()) continue;
            Size2 tsize = VSG::storage->texture_size_with_proxy(cl->texture);
            if (tsize.x == 0 || tsize.y == 0) continue;
            tsize *= cl->scale;
            cl->rect_cache = Rect2(cl->texture_offset - tsize * 0.5f, tsize);
            cl->xform_cache = xf * cl->xform;
            if (clip_rect.intersects_transformed(cl->xform_cache, cl->rect_cache)) {
                cl->filter_next_ptr = lights;
                cl->texture_cache = nullptr;
                Transform2D scale;
                scale.elements[0] = Vector2(cl->rect_cache.size.x, 0);
                scale.elements[1] = Vector2(0, cl->rect_cache.size.y);
                scale.set_origin(cl->rect_cache.position);
                cl->light_shader_xform = (cl->xform_cache * scale).affine_inverse();
                cl->light_shader_pos = cl->xform_cache.get_origin();
                if (cl->shadow_buffer.is_valid()) {
                    cl->shadows_next_ptr = lights_with_shadow;
                    Rect2 bounds = rasterizer_xform_rect(cl->xform_cache, cl->rect_cache);
                    shadow_rect = lights_with_shadow ? shadow_rect.merge(bounds) : bounds;
                    lights_with_shadow = cl;
                    cl->radius_cache = cl->rect_cache.size.length();
                }
                if (cl->mode == VisualServer::CANVAS_LIGHT_MODE_MASK) {
                    cl->mask_next_ptr = lights_with_mask;
                    lights_with_mask = cl;
                }
                lights = cl;
            }
            VSG::canvas_render->light_internal_update(cl->light_internal, cl);
        }
        LayerEntry entry;
        entry.key = Viewport::CanvasKey(E->key(), E->value().layer, E->value().sublayer);
        entry.data = &E->value();
        layer_scratch.push_back(entry);
    }

    if (lights_with_shadow) {
        Occluder* occluders = nullptr;
        for (auto* E = p_viewport->canvas_map.front(); E; E = E->next()) {
            auto* canvas = static_cast<VisualServerCanvas::Canvas*>(E->value().canvas);
            Transform2D xf = viewport_canvas_get_transform(p_viewport, canvas, &E->value(), clip_rect.size);
            for (auto* O = canvas->occluders.front(); O; O = O->next()) {
                Occluder* occluder = O->get();
                if (!occluder->enabled) continue;
                occluder->xform_cache = xf * occluder->xform;
                if (shadow_rect.intersects_transformed(occluder->xform_cache, occluder->aabb_cache)) {
                    occluder->next = occluders;
                    occluders = occluder;
                }
            }
        }
        for (Light* light = lights_with_shadow; light; light = light->shadows_next_ptr) {
            float near = light->radius_cache / 1000.0f;
            float far = float(double(light->radius_cache) * 1.1);
            VSG::canvas_render->canvas_light_shadow_buffer_update(light->shadow_buffer,
                                                                  light->xform_cache.affine_inverse(),
                                                                  light->item_shadow_mask, near, far, occluders,
                                                                  &light->shadow_matrix_cache);
        }
    }

    VSG::rasterizer->restore_render_target(scenario_draw_canvas_bg);

    int layer_count = int(layer_scratch.size());
    if (layer_count > 1) {
        SortArray<LayerEntry, LayerEntrySort> sorter;
        sorter.sort(layer_scratch.ptr(), layer_count);
    }

    if (canvas_as_background) {
        if (layer_count == 0) {
            _draw_3d_among_layers(p_viewport, can_draw_3d);
            return;
        }
        if (layer_scratch[0].key.get_layer() > canvas_max_layer) {
            _draw_3d_among_layers(p_viewport, can_draw_3d);
            canvas_as_background = false;
        }
    }

    for (int li = 0; li < layer_count; li++) {
        const LayerEntry& entry = layer_scratch[li];
        auto* canvas = static_cast<VisualServerCanvas::Canvas*>(entry.data->canvas);
        Transform2D xf = viewport_canvas_get_transform(p_viewport, canvas, entry.data, clip_rect.size);
        int layer = entry.data->layer;
        Light* layer_lights = nullptr;
        for (Light* light = lights; light; light = light->filter_next_ptr) {
            if (layer >= light->layer_min && layer <= light->layer_max) {
                light->next_ptr = layer_lights;
                layer_lights = light;
            }
        }
        VSG::canvas->render_canvas(canvas, xf, layer_lights, lights_with_mask, clip_rect, layer);
        if (canvas_as_background && entry.key.get_layer() >= canvas_max_layer) {
            _draw_3d_among_layers(p_viewport, can_draw_3d);
            canvas_as_background = false;
        }
    }

    if (canvas_as_background) _draw_3d_among_layers(p_viewport, can_draw_3d);
}

void VisualServerViewport::draw_viewports() {
    if (active_viewports.size() > 1) {
        SortArray<Viewport*, ViewportDrawSort> sorter;
        sorter.sort(active_viewports.ptrw(), active_viewports.size());
    }

    for (int i = 0; i < active_viewports.size(); i++) {
        Viewport* vp = active_viewports[i];
        if (vp->update_mode == VisualServer::VIEWPORT_UPDATE_DISABLED) continue;
        ERR_CONTINUE(!vp->render_target.is_valid());

        // No AR/VR interface exists in this build: such a viewport has no size.
        if (vp->use_arvr) vp->size = Size2i();

        bool visible = vp->attached_to_screen() || vp->update_mode == VisualServer::VIEWPORT_UPDATE_ONCE ||
                       vp->update_mode == VisualServer::VIEWPORT_UPDATE_ALWAYS ||
                       (vp->update_mode == VisualServer::VIEWPORT_UPDATE_WHEN_VISIBLE &&
                        VSG::storage->render_target_was_used(vp->render_target));
        if (!visible || vp->size.x <= 1 || vp->size.y <= 1) continue;

        VSG::storage->render_target_clear_used(vp->render_target);

        VSG::storage->render_target_set_external_texture(vp->render_target, 0, 0);
        VSG::rasterizer->set_current_render_target(vp->render_target);
        VSG::scene_render->set_debug_draw_mode(vp->debug_draw);
        VSG::storage->render_info_begin_capture();
        _draw_viewport(vp);
        VSG::storage->render_info_end_capture();

        static const VisualServer::RenderInfo captured[VisualServer::VIEWPORT_RENDER_INFO_MAX] = {
            VisualServer::INFO_OBJECTS_IN_FRAME,          VisualServer::INFO_VERTICES_IN_FRAME,
            VisualServer::INFO_MATERIAL_CHANGES_IN_FRAME, VisualServer::INFO_SHADER_CHANGES_IN_FRAME,
            VisualServer::INFO_SURFACE_CHANGES_IN_FRAME,  VisualServer::INFO_DRAW_CALLS_IN_FRAME,
            VisualServer::INFO_2D_ITEMS_IN_FRAME,         VisualServer::INFO_2D_DRAW_CALLS_IN_FRAME,
        };
        for (int j = 0; j < VisualServer::VIEWPORT_RENDER_INFO_MAX; j++)
            vp->render_info[j] = VSG::storage->get_captured_render_info(captured[j]);

        if (vp->attached_to_screen() && !(vp->render_direct_to_screen && VSG::rasterizer->is_low_end())) {
            VSG::rasterizer->set_current_render_target(RID());
            VSG::rasterizer->blit_render_target_to_screen(vp->render_target, vp->attach_rect, vp->attach_screen);
        }

        if (vp->update_mode == VisualServer::VIEWPORT_UPDATE_ONCE)
            vp->update_mode = VisualServer::VIEWPORT_UPDATE_DISABLED;
        VSG::scene_render->set_debug_draw_mode(VisualServer::VIEWPORT_DEBUG_DRAW_DISABLED);
    }
}
